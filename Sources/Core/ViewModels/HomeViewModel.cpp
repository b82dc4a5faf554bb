/*
 * Holds the home screen's shelf layout and sample-cover rules as static functions, plus references
 * to the shared model and remote-config managers. The shelf is the add-book placeholder followed
 * by the library's books, cut into planks of three. shelfRowCount sizes the shelf, shelfRow builds
 * one plank by index, and shelfRows gathers every plank.
 */
#include "HomeViewModel.h"

#include <cmath>

#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

HomeViewModel::HomeViewModel()
    : modelManager(ModelManagerImpl::shared()), remoteConfigManager(RemoteConfigManagerImpl::shared()) {}

BookModel HomeViewModel::addBookPlaceholder() {
    BookModel placeholder;
    placeholder.id = "0";
    return placeholder;
}

std::vector<std::vector<BookModel>> HomeViewModel::chunkBooksIntoRows(const std::vector<BookModel>& books,
                                                                      std::size_t size) {
    std::vector<std::vector<BookModel>> rows;
    // A zero size returns no rows, because a zero loop step would never advance.
    if (size == 0) return rows;
    for (std::size_t i = 0; i < books.size(); i += size) {
        // The last row is cut short: 7 books at size 3 give rows of 3, 3 and 1.
        const std::size_t end = std::min(books.size(), i + size);
        rows.emplace_back(books.begin() + static_cast<std::ptrdiff_t>(i), books.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return rows;
}

namespace {
constexpr std::size_t booksPerPlank = 3;
}

std::vector<std::vector<BookModel>> HomeViewModel::shelfRows(const LibrarySnapshot& books) {
    std::vector<std::vector<BookModel>> rows;
    for (std::size_t row = 0; row < shelfRowCount(books); ++row) rows.push_back(shelfRow(books, row));
    return rows;
}

std::size_t HomeViewModel::shelfRowCount(const LibrarySnapshot& books) {
    // This is the ceiling of (books + 1) / 3, where the extra one is the placeholder: 4 books give
    // 5 items, and (4 + 1 + 2) / 3 = 2 planks.
    return (books.size() + 1 + booksPerPlank - 1) / booksPerPlank;
}

std::vector<BookModel> HomeViewModel::shelfRow(const LibrarySnapshot& books, std::size_t row) {
    std::vector<BookModel> items;
    // Item 0 is the placeholder; item i > 0 is book i - 1.
    for (std::size_t item = row * booksPerPlank; item < (row + 1) * booksPerPlank && item <= books.size(); ++item)
        items.push_back(item == 0 ? addBookPlaceholder() : books[item - 1]);
    return items;
}

std::string HomeViewModel::suggestionCoverName(std::size_t position) {
    return "book_sample_" + std::to_string(position % 13 + 1);
}

}  // namespace vireloom
