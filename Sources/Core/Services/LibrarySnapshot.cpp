#include "LibrarySnapshot.h"

#include <algorithm>

namespace vireloom {

const std::unordered_map<std::string, std::size_t>& LibrarySnapshot::Data::index() const {
    std::call_once(indexed, [this] {
        positions.reserve(books.size());
        for (std::size_t i = 0; i < books.size(); ++i) positions.try_emplace(books[i]->id, i);
    });
    return positions;
}

LibrarySnapshot::LibrarySnapshot() : LibrarySnapshot(std::vector<BookPtr>{}) {}

LibrarySnapshot::LibrarySnapshot(const std::vector<BookModel>& books) {
    std::vector<BookPtr> shared;
    shared.reserve(books.size());
    for (const auto& book : books) shared.push_back(std::make_shared<const BookModel>(book));
    *this = LibrarySnapshot(std::move(shared));
}

LibrarySnapshot::LibrarySnapshot(std::vector<BookPtr> books) {
    auto data = std::make_shared<Data>();
    data->books = std::move(books);
    data_ = std::move(data);
}

const BookModel* LibrarySnapshot::find(const std::string& id) const { return findShared(id).get(); }

LibrarySnapshot::BookPtr LibrarySnapshot::findShared(const std::string& id) const {
    const auto& index = data_->index();
    auto it = index.find(id);
    return it == index.end() ? nullptr : data_->books[it->second];
}

std::vector<BookModel> LibrarySnapshot::copies() const { return {begin(), end()}; }

bool LibrarySnapshot::operator==(const LibrarySnapshot& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

}  // namespace vireloom
