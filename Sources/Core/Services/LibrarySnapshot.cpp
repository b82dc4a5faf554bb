/*
 * Builds and edits snapshots as shared Data: a size, a list of shared chunks of 64 book pointers,
 * and an id index filled on first lookup. replacing copies only the chunk list and the one touched
 * chunk, and keeps the old index when the id in that place is unchanged.
 */
#include "LibrarySnapshot.h"

#include <algorithm>

namespace vireloom {

const std::unordered_map<std::string, std::size_t>& LibrarySnapshot::index() const {
    Index& index = *data_->index;
    // call_once fills the map once even when several threads look up at the same time; try_emplace
    // keeps the first position of a duplicate id, matching what find promises.
    std::call_once(index.built, [&] {
        index.positions.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) index.positions.try_emplace(at(i)->id, i);
    });
    return index.positions;
}

LibrarySnapshot::LibrarySnapshot() : LibrarySnapshot(std::vector<BookPtr>{}) {}

LibrarySnapshot::LibrarySnapshot(const std::vector<BookModel>& books) {
    std::vector<BookPtr> shared;
    shared.reserve(books.size());
    for (const auto& book : books) shared.push_back(std::make_shared<const BookModel>(book));
    *this = LibrarySnapshot(shared);
}

LibrarySnapshot::LibrarySnapshot(const std::vector<BookPtr>& books) {
    auto data = std::make_shared<Data>();
    data->size = books.size();
    data->index = std::make_shared<Index>();
    // The chunk count rounds up: 130 books give (130+63)/64 = 3 chunks, holding 64, 64 and 2.
    data->chunks.reserve((books.size() + chunkSize - 1) / chunkSize);
    for (std::size_t first = 0; first < books.size(); first += chunkSize) {
        const auto from = books.begin() + static_cast<std::ptrdiff_t>(first);
        const auto to = books.begin() + static_cast<std::ptrdiff_t>(std::min(books.size(), first + chunkSize));
        data->chunks.push_back(std::make_shared<const Chunk>(from, to));
    }
    data_ = std::move(data);
}

const BookModel* LibrarySnapshot::find(const std::string& id) const { return findShared(id).get(); }

LibrarySnapshot::BookPtr LibrarySnapshot::findShared(const std::string& id) const {
    auto at = position(id);
    return at ? this->at(*at) : nullptr;
}

std::optional<std::size_t> LibrarySnapshot::position(const std::string& id) const {
    const auto& positions = index();
    auto it = positions.find(id);
    if (it == positions.end()) return std::nullopt;
    return it->second;
}

std::vector<BookModel> LibrarySnapshot::copies() const { return {begin(), end()}; }

LibrarySnapshot LibrarySnapshot::replacing(std::size_t index, BookPtr book) const {
    auto data = std::make_shared<Data>();
    data->size = data_->size;
    data->chunks = data_->chunks;
    // The same id in the same place: every lookup by id still holds.
    data->index = book->id == at(index)->id ? data_->index : std::make_shared<Index>();
    // Only the touched chunk is copied; index >> 6 picks the chunk and index & 63 the slot, so
    // index 130 is slot 2 of chunk 2.
    auto chunk = std::make_shared<Chunk>(*data_->chunks[index >> chunkBits]);
    (*chunk)[index & (chunkSize - 1)] = std::move(book);
    data->chunks[index >> chunkBits] = std::move(chunk);
    // The original snapshot is left unchanged; only the returned one sees the new book.
    return LibrarySnapshot(std::shared_ptr<const Data>(std::move(data)));
}

bool LibrarySnapshot::operator==(const LibrarySnapshot& other) const {
    // Compares BookModel values, not pointers, so separately built snapshots with equal books
    // compare equal.
    return std::equal(begin(), end(), other.begin(), other.end());
}

}  // namespace vireloom
