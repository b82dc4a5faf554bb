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
    if (size == 0) return rows;
    for (std::size_t i = 0; i < books.size(); i += size) {
        const std::size_t end = std::min(books.size(), i + size);
        rows.emplace_back(books.begin() + static_cast<std::ptrdiff_t>(i), books.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return rows;
}

std::vector<std::vector<BookModel>> HomeViewModel::shelfRows(const std::vector<BookModel>& books) {
    std::vector<BookModel> all;
    all.reserve(books.size() + 1);
    all.push_back(addBookPlaceholder());
    all.insert(all.end(), books.begin(), books.end());
    return chunkBooksIntoRows(all, 3);
}

std::string HomeViewModel::suggestionCoverName(std::size_t position) {
    return "book_sample_" + std::to_string(position % 13 + 1);
}

}  // namespace vireloom
