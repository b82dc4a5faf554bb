#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "BaseViewModel.h"
#include "Models/BookModel.h"
#include "Services/LibrarySnapshot.h"

namespace vireloom {

class ModelManagerImpl;
class RemoteConfigManagerImpl;

// Home's view model: the state store's relays and the widget-free rules of the home screen.
class HomeViewModel : public BaseViewModel {
public:
    HomeViewModel();

    ModelManagerImpl& modelManager;
    RemoteConfigManagerImpl& remoteConfigManager;

    // The shelf's first item: the id "0" marks the add-book item.
    static BookModel addBookPlaceholder();
    // The placeholder followed by `books`, in consecutive groups of `size` (the last group holds the rest).
    static std::vector<std::vector<BookModel>> shelfRows(const LibrarySnapshot& books);
    // The number of those groups of three, and group `row` alone (the shelf builds only the planks it shows).
    static std::size_t shelfRowCount(const LibrarySnapshot& books);
    static std::vector<BookModel> shelfRow(const LibrarySnapshot& books, std::size_t row);
    static std::vector<std::vector<BookModel>> chunkBooksIntoRows(const std::vector<BookModel>& books, std::size_t size);
    // The sample cover of a proposed book at `position`: "book_sample_1" ... "book_sample_13", then again.
    static std::string suggestionCoverName(std::size_t position);
};

}  // namespace vireloom
