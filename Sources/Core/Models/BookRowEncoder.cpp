#include "Models/BookRowEncoder.h"

#include "Models/CompactJsonWriter.h"

namespace vireloom {

std::optional<std::string> BookRowEncoder::encode(const std::shared_ptr<const BookModel>& book) {
    const bool sameBook = last_ && last_->id == book->id;
    // A change that left the chapters alone shares them with the book it changed.
    const bool sameChapters = sameBook && book->chapters.sharesWith(last_->chapters);
    std::vector<std::string> texts(book->chapters.size());
    std::string out;
    out.reserve(sameBook ? lastSize_ + 64 : 0);
    CompactJsonWriter writer(out);
    const bool ok = writeJson(writer, *book, [&](CompactJsonWriter& row, std::size_t index) {
        const ChapterModel& chapter = book->chapters[index];
        std::string& text = texts[index];
        if (sameChapters || (sameBook && index < last_->chapters.size() && last_->chapters[index] == chapter)) {
            text = std::move(chapterTexts_[index]);
        } else {
            CompactJsonWriter own(text);
            if (!writeJson(own, chapter)) return false;
        }
        row.written(text);
        return true;
    });
    if (!ok) {
        // Part of what was kept may have been moved out: start afresh.
        last_.reset();
        chapterTexts_.clear();
        return std::nullopt;
    }
    last_ = book;
    chapterTexts_ = std::move(texts);
    lastSize_ = out.size();
    return out;
}

}  // namespace vireloom
