#pragma once
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "Models/BookSearchModel.h"

namespace vireloom {

// One published list of the AI's proposed books: immutable and shared by everyone who holds it.
// Copying a list copies a pointer, never the books, so a screen may keep the latest one and read
// any item of it while it draws. The books are held as the pages they came in: appending a page
// shares the pages already held and copies none of their books, so a page more costs the same on a
// list of ten books as on a list of a hundred thousand.
class SearchResultList {
    struct Page {
        std::shared_ptr<const std::vector<BookSearchModel>> books;
        std::size_t start;  // the index of its first book in the list
    };
    using Pages = std::vector<Page>;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = BookSearchModel;
        using difference_type = std::ptrdiff_t;
        using pointer = const BookSearchModel*;
        using reference = const BookSearchModel&;

        const_iterator() = default;
        reference operator*() const { return (*(*pages_)[page_].books)[offset_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++offset_ == (*pages_)[page_].books->size()) {
                ++page_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.page_ == b.page_ && a.offset_ == b.offset_;
        }

    private:
        friend class SearchResultList;
        const_iterator(const Pages* pages, std::size_t page) : pages_(pages), page_(page) {}
        const Pages* pages_ = nullptr;
        std::size_t page_ = 0;
        std::size_t offset_ = 0;
    };
    using iterator = const_iterator;
    using value_type = BookSearchModel;

    SearchResultList();
    SearchResultList(std::vector<BookSearchModel> books);  // NOLINT: implicit on purpose
    SearchResultList(std::initializer_list<BookSearchModel> books);
    // Shares `books` as its one page (none when empty or absent).
    explicit SearchResultList(std::shared_ptr<const std::vector<BookSearchModel>> books);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Finds the page by a binary search over the pages: a list holds a handful of them.
    const BookSearchModel& operator[](std::size_t index) const;
    const_iterator begin() const { return const_iterator(pages_.get(), 0); }
    const_iterator end() const { return const_iterator(pages_.get(), pages_->size()); }
    // A new list: these books followed by `page`, sharing the books of both.
    SearchResultList appending(const SearchResultList& page) const;

    // The same list, or equal books in the same order.
    friend bool operator==(const SearchResultList& a, const SearchResultList& b);

private:
    explicit SearchResultList(std::shared_ptr<const Pages> pages);

    std::shared_ptr<const Pages> pages_;  // never an empty page
    std::size_t size_ = 0;
};

// Written as the JSON array of its books, as a list of books is.
void toJson(nlohmann::ordered_json& out, const SearchResultList& list);

}  // namespace vireloom
