#pragma once
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "Models/ChapterModel.h"
#include "Models/JsonCoding.h"

namespace vireloom {

// A book's chapters, shared between copies of the book until one of them changes them: nearly all of
// a book is its chapters, and most changes of a book (its progress, its opening time) leave them as
// they are. Reads go to the shared list; anything that may write (the non-const accessors) first
// makes the list this book's own. A reference or iterator taken for writing must not be written
// through once the book has been copied: the copy shares what it points to.
class ChapterList {
public:
    using value_type = ChapterModel;
    using iterator = std::vector<ChapterModel>::iterator;
    using const_iterator = std::vector<ChapterModel>::const_iterator;
    using size_type = std::size_t;

    ChapterList() = default;
    ChapterList(std::vector<ChapterModel> chapters);  // NOLINT(google-explicit-constructor): a list of chapters is one
    ChapterList(std::initializer_list<ChapterModel> chapters) : ChapterList(std::vector<ChapterModel>(chapters)) {}

    // The chapters, read-only.
    const std::vector<ChapterModel>& items() const { return items_ ? *items_ : none(); }
    operator const std::vector<ChapterModel>&() const { return items(); }  // NOLINT(google-explicit-constructor)

    std::size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const ChapterModel& operator[](std::size_t index) const { return items()[index]; }
    const ChapterModel& at(std::size_t index) const { return items().at(index); }
    const ChapterModel& front() const { return items().front(); }
    const ChapterModel& back() const { return items().back(); }

    // The chapters for writing, this book's own.
    std::vector<ChapterModel>& edit();
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }
    ChapterModel& operator[](std::size_t index) { return edit()[index]; }
    ChapterModel& at(std::size_t index) { return edit().at(index); }
    ChapterModel& front() { return edit().front(); }
    ChapterModel& back() { return edit().back(); }
    void push_back(ChapterModel chapter) { edit().push_back(std::move(chapter)); }
    template <class... Args>
    ChapterModel& emplace_back(Args&&... args) {
        return edit().emplace_back(std::forward<Args>(args)...);
    }
    void clear() { items_.reset(); }

    // Whether both are the very same list, shared (then equal without a look at a chapter).
    bool sharesWith(const ChapterList& other) const { return items_ && items_ == other.items_; }
    bool operator==(const ChapterList& other) const { return sharesWith(other) || items() == other.items(); }

private:
    static const std::vector<ChapterModel>& none();

    // Null while empty; shared, never changed while shared.
    std::shared_ptr<std::vector<ChapterModel>> items_;
};

void toJson(nlohmann::ordered_json& out, const ChapterList& value);
bool writeJson(CompactJsonWriter& out, const ChapterList& value);
bool fromJson(const nlohmann::json& in, ChapterList& out);

}  // namespace vireloom
