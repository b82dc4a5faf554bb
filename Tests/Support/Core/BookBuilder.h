#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/BookModel.h"
#include "Models/ChapterModel.h"

namespace vireloom::test {

// A chapter for a test book: only what the test looks at is named, the rest stays empty.
class ChapterBuilder {
public:
    explicit ChapterBuilder(std::string id) { chapter_.id = std::move(id); }
    ChapterBuilder& title(std::string text) { return set(chapter_.title, std::move(text)); }
    ChapterBuilder& content(std::string text) { return set(chapter_.content, std::move(text)); }
    ChapterBuilder& ideas(std::vector<std::string> ideas) { return set(chapter_.ideas, std::move(ideas)); }
    ChapterBuilder& done(bool summarised = true) { return set(chapter_.isDoneSummarise, summarised); }
    // The name of the chapter's audio file (the file itself is the test's business).
    ChapterBuilder& audio(std::optional<std::string> name) { return set(chapter_.chapterAudio, std::move(name)); }
    ChapterModel build() const { return chapter_; }
    operator ChapterModel() const { return chapter_; }

private:
    template <class Field, class Value>
    ChapterBuilder& set(Field& field, Value value) {
        field = std::move(value);
        return *this;
    }
    ChapterModel chapter_;
};

// A book for a test: only what the test looks at is named, the rest stays as a fresh record has it.
class BookBuilder {
public:
    explicit BookBuilder(std::string id) { book_.id = std::move(id); }
    BookBuilder& title(std::string text) { return set(book_.title, std::move(text)); }
    BookBuilder& subtitle(std::string text) { return set(book_.subtitle, std::move(text)); }
    BookBuilder& author(std::string text) { return set(book_.author, std::move(text)); }
    BookBuilder& thumb(std::string name) { return set(book_.thumb, std::move(name)); }
    BookBuilder& introduction(std::string text) { return set(book_.introduction, std::move(text)); }
    BookBuilder& language(std::string code) { return set(book_.language, std::move(code)); }
    BookBuilder& done(bool summarised = true) { return set(book_.isDoneSummarise, summarised); }
    BookBuilder& lastRead(std::int64_t chapter, float percent = 0);
    // Opened and created at `time`.
    BookBuilder& openedAt(std::int64_t time);
    // The summary options it was made with.
    BookBuilder& options(std::string format, std::string length, std::optional<std::string> tone = std::nullopt);
    BookBuilder& chapter(ChapterModel chapter);
    BookBuilder& chapters(std::vector<ChapterModel> chapters) { return set(book_.chapters, std::move(chapters)); }
    // `count` chapters, the i-th (from 0) made by `make(i)`.
    BookBuilder& chapters(int count, const std::function<ChapterModel(int)>& make);
    BookModel build() const { return book_; }
    operator BookModel() const { return book_; }

private:
    template <class Field, class Value>
    BookBuilder& set(Field& field, Value value) {
        field = std::move(value);
        return *this;
    }
    BookModel book_;
};

// `count` books, the i-th (from 1) made by `make(i)`.
std::vector<BookModel> numberedBooks(int count, const std::function<BookModel(int)>& make);

// One of the thirteen bundled sample covers, cycling with `i`.
std::string sampleCover(int i);

// Stores a bundled sample chapter recording ("chapter_<sample % 6>.mp3") as the chapter audio `name`, as a
// finished speech request would; the name, for the chapter's record.
std::string saveSampleAudio(const std::string& name, int sample);

}  // namespace vireloom::test
