#pragma once
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Models/BookSearchModel.h"

namespace vireloom {

// One published list of the AI's proposed books: immutable and shared by everyone who holds it.
// Copying a list copies a pointer, never the books, so a screen may keep the latest one and read
// any item of it while it draws.
class SearchResultList {
public:
    SearchResultList();
    SearchResultList(std::vector<BookSearchModel> books);  // NOLINT: implicit on purpose
    SearchResultList(std::initializer_list<BookSearchModel> books);

    std::size_t size() const { return books_->size(); }
    bool empty() const { return books_->empty(); }
    const BookSearchModel& operator[](std::size_t index) const { return (*books_)[index]; }
    std::vector<BookSearchModel>::const_iterator begin() const { return books_->cbegin(); }
    std::vector<BookSearchModel>::const_iterator end() const { return books_->cend(); }
    const std::vector<BookSearchModel>& books() const { return *books_; }
    // A new list: these books followed by `page`.
    SearchResultList appending(const std::vector<BookSearchModel>& page) const;

    // The same list, or equal books in the same order.
    friend bool operator==(const SearchResultList& a, const SearchResultList& b) {
        return a.books_ == b.books_ || *a.books_ == *b.books_;
    }

private:
    std::shared_ptr<const std::vector<BookSearchModel>> books_;
};

}  // namespace vireloom
