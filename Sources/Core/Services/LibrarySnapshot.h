#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Models/BookModel.h"

namespace vireloom {

// One published state of the library: an immutable list of books shared by everyone who holds it.
// Copying a snapshot copies a pointer, never the books; a book is found by id through an index built
// on first use.
class LibrarySnapshot {
public:
    using BookPtr = std::shared_ptr<const BookModel>;

    // Walks the books in order as `const BookModel&`.
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = BookModel;
        using difference_type = std::ptrdiff_t;
        using pointer = const BookModel*;
        using reference = const BookModel&;

        Iterator() = default;
        explicit Iterator(std::vector<BookPtr>::const_iterator at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { auto old = *this; ++at_; return old; }
        Iterator& operator--() { --at_; return *this; }
        Iterator operator--(int) { auto old = *this; --at_; return old; }
        Iterator& operator+=(difference_type n) { at_ += n; return *this; }
        Iterator& operator-=(difference_type n) { at_ -= n; return *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.at_ - b.at_; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

    private:
        std::vector<BookPtr>::const_iterator at_;
    };

    LibrarySnapshot();
    // A snapshot of copies of `books` (screens and tests that set a list of their own).
    LibrarySnapshot(const std::vector<BookModel>& books);  // NOLINT: implicit on purpose
    // A snapshot sharing the given books.
    explicit LibrarySnapshot(std::vector<BookPtr> books);

    std::size_t size() const { return data_->books.size(); }
    bool empty() const { return data_->books.empty(); }
    Iterator begin() const { return Iterator(data_->books.cbegin()); }
    Iterator end() const { return Iterator(data_->books.cend()); }
    const BookModel& operator[](std::size_t index) const { return *data_->books[index]; }
    const BookModel& front() const { return *data_->books.front(); }
    const BookModel& back() const { return *data_->books.back(); }
    const std::vector<BookPtr>& shared() const { return data_->books; }

    // The first book with `id`, or null.
    const BookModel* find(const std::string& id) const;
    // The first book with `id` as a shared pointer, or null.
    BookPtr findShared(const std::string& id) const;
    // Copies of the books (for code that keeps a list of its own).
    std::vector<BookModel> copies() const;

    // Equal books in the same order.
    bool operator==(const LibrarySnapshot& other) const;

private:
    struct Data {
        std::vector<BookPtr> books;
        // Built once, on the first lookup by id: publishing a snapshot nobody searches costs nothing.
        mutable std::once_flag indexed;
        mutable std::unordered_map<std::string, std::size_t> positions;
        const std::unordered_map<std::string, std::size_t>& index() const;
    };
    std::shared_ptr<const Data> data_;
};

}  // namespace vireloom
