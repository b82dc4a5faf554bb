/*
 * Implements the copy-on-write chapter list. The list stays null while empty, and edit() detaches
 * it before any write. The JSON coders go through the std::vector<ChapterModel> overloads.
 */
#include "Models/ChapterList.h"

#include <atomic>

namespace vireloom {

// An empty vector leaves items_ null, so every empty list shares the static none() instead of
// allocating.
ChapterList::ChapterList(std::vector<ChapterModel> chapters) {
    if (!chapters.empty()) items_ = std::make_shared<std::vector<ChapterModel>>(std::move(chapters));
}

// Gives a null list something to return by reference.
const std::vector<ChapterModel>& ChapterList::none() {
    static const std::vector<ChapterModel> none;
    return none;
}

// Three cases. A null list gets a fresh empty vector. A shared list is copied, so a copy of the
// book (use_count 2) keeps the old chapters while this one changes. A sole owner writes in place.
std::vector<ChapterModel>& ChapterList::edit() {
    if (!items_) {
        items_ = std::make_shared<std::vector<ChapterModel>>();
    } else if (items_.use_count() > 1) {
        items_ = std::make_shared<std::vector<ChapterModel>>(*items_);
    } else {
        // The last other holder (on any thread) is done with it: its reads come before these writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *items_;
}

void toJson(nlohmann::ordered_json& out, const ChapterList& value) { toJson(out, value.items()); }

bool writeJson(CompactJsonWriter& out, const ChapterList& value) { return writeJson(out, value.items()); }

// Decodes into a temporary, so on failure out keeps its old chapters; a decoded empty array
// becomes a null list.
bool fromJson(const nlohmann::json& in, ChapterList& out) {
    std::vector<ChapterModel> chapters;
    if (!fromJson(in, chapters)) return false;
    out = ChapterList(std::move(chapters));
    return true;
}

}  // namespace vireloom
