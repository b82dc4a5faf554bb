#include "SearchResultList.h"

namespace vireloom {

namespace {
const std::shared_ptr<const std::vector<BookSearchModel>>& emptyBooks() {
    static const auto empty = std::make_shared<const std::vector<BookSearchModel>>();
    return empty;
}
}  // namespace

SearchResultList::SearchResultList() : books_(emptyBooks()) {}

SearchResultList::SearchResultList(std::vector<BookSearchModel> books)
    : books_(books.empty() ? emptyBooks() : std::make_shared<const std::vector<BookSearchModel>>(std::move(books))) {}

SearchResultList::SearchResultList(std::initializer_list<BookSearchModel> books)
    : SearchResultList(std::vector<BookSearchModel>(books)) {}

SearchResultList SearchResultList::appending(const std::vector<BookSearchModel>& page) const {
    if (page.empty()) return *this;
    std::vector<BookSearchModel> books;
    books.reserve(size() + page.size());
    books.insert(books.end(), books_->begin(), books_->end());
    books.insert(books.end(), page.begin(), page.end());
    return SearchResultList(std::move(books));
}

}  // namespace vireloom
