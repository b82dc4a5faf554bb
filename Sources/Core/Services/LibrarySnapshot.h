#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Models/BookModel.h"

namespace vireloom {

// One published state of the library: an immutable list of books shared by everyone who holds it.
// Copying a snapshot copies a pointer, never the books. The books sit in chunks of a fixed size, so a
// snapshot with one book replaced shares every other chunk with the one it came from: the cost of
// publishing a changed book does not grow with the library. A book is found by id through an index
// built on first use and shared by the snapshots whose books stand where they stood.
class LibrarySnapshot {
public:
    using BookPtr = std::shared_ptr<const BookModel>;

private:
    static constexpr std::size_t chunkBits = 6;
    static constexpr std::size_t chunkSize = std::size_t{1} << chunkBits;
    using Chunk = std::vector<BookPtr>;
    using Chunks = std::vector<std::shared_ptr<const Chunk>>;

public:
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
        Iterator(const Chunks* chunks, std::size_t at) : chunks_(chunks), at_(at) {}
        reference operator*() const { return *book(at_); }
        pointer operator->() const { return book(at_).get(); }
        reference operator[](difference_type n) const { return *book(at_ + static_cast<std::size_t>(n)); }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { auto old = *this; ++at_; return old; }
        Iterator& operator--() { --at_; return *this; }
        Iterator operator--(int) { auto old = *this; --at_; return old; }
        Iterator& operator+=(difference_type n) { at_ += static_cast<std::size_t>(n); return *this; }
        Iterator& operator-=(difference_type n) { at_ -= static_cast<std::size_t>(n); return *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

    private:
        const BookPtr& book(std::size_t at) const { return (*(*chunks_)[at >> chunkBits])[at & (chunkSize - 1)]; }
        const Chunks* chunks_ = nullptr;
        std::size_t at_ = 0;
    };

    LibrarySnapshot();
    // A snapshot of copies of `books` (screens and tests that set a list of their own).
    LibrarySnapshot(const std::vector<BookModel>& books);  // NOLINT: implicit on purpose
    // A snapshot sharing the given books.
    explicit LibrarySnapshot(const std::vector<BookPtr>& books);

    std::size_t size() const { return data_->size; }
    bool empty() const { return data_->size == 0; }
    Iterator begin() const { return Iterator(&data_->chunks, 0); }
    Iterator end() const { return Iterator(&data_->chunks, data_->size); }
    const BookModel& operator[](std::size_t index) const { return *at(index); }
    const BookModel& front() const { return *at(0); }
    const BookModel& back() const { return *at(data_->size - 1); }
    // The book at `index`, shared.
    const BookPtr& at(std::size_t index) const {
        return (*data_->chunks[index >> chunkBits])[index & (chunkSize - 1)];
    }

    // The first book with `id`, or null.
    const BookModel* find(const std::string& id) const;
    // The first book with `id` as a shared pointer, or null.
    BookPtr findShared(const std::string& id) const;
    // Where the first book with `id` stands.
    std::optional<std::size_t> position(const std::string& id) const;
    // Copies of the books (for code that keeps a list of its own).
    std::vector<BookModel> copies() const;

    // This snapshot with the book at `index` replaced by `book`, which has the same id; everything but
    // the one chunk that holds it is shared, the index by id too.
    LibrarySnapshot replacing(std::size_t index, BookPtr book) const;

    // Equal books in the same order.
    bool operator==(const LibrarySnapshot& other) const;

private:
    // Built once, on the first lookup by id: publishing a snapshot nobody searches costs nothing.
    struct Index {
        std::once_flag built;
        std::unordered_map<std::string, std::size_t> positions;
    };
    struct Data {
        Chunks chunks;
        std::size_t size = 0;
        std::shared_ptr<Index> index;
    };
    explicit LibrarySnapshot(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    const std::unordered_map<std::string, std::size_t>& index() const;

    std::shared_ptr<const Data> data_;
};

}  // namespace vireloom
