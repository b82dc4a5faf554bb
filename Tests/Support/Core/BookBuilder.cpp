/*
 * These are the out-of-line members of the test book builder, plus helpers that make numbered
 * books, pick sample covers and store a bundled chapter recording. Each setter writes fields of
 * the held BookModel and returns the builder, so calls chain until build().
 */
#include "BookBuilder.h"

#include <fstream>
#include <iterator>

#include "Io/Bundle.h"
#include "Services/AudioFileService.h"

namespace vireloom::test {

BookBuilder& BookBuilder::lastRead(std::int64_t chapter, float percent) {
    book_.lastReadChapter = chapter;
    book_.lastReadPercent = percent;
    return *this;
}

BookBuilder& BookBuilder::openedAt(std::int64_t time) {
    book_.openTime = book_.createdDate = time;
    return *this;
}

BookBuilder& BookBuilder::options(std::string format, std::string length, std::optional<std::string> tone) {
    book_.format = std::move(format);
    book_.length = std::move(length);
    book_.tone = std::move(tone);
    return *this;
}

BookBuilder& BookBuilder::chapter(ChapterModel chapter) {
    book_.chapters.push_back(std::move(chapter));
    return *this;
}

// Appends after any chapters already added. make sees 0 to count − 1, and a count of zero or less
// adds nothing.
BookBuilder& BookBuilder::chapters(int count, const std::function<ChapterModel(int)>& make) {
    for (int i = 0; i < count; ++i) book_.chapters.push_back(make(i));
    return *this;
}

std::vector<BookModel> numberedBooks(int count, const std::function<BookModel(int)>& make) {
    std::vector<BookModel> out;
    // Numbering starts at 1, so the books are make(1) through make(count).
    for (int i = 1; i <= count; ++i) out.push_back(make(i));
    return out;
}

// Cycles through 13 names: i = 0 and i = 13 both give book_sample_1, and i = 12 gives
// book_sample_13.
std::string sampleCover(int i) { return "book_sample_" + std::to_string(i % 13 + 1); }

std::string saveSampleAudio(const std::string& name, int sample) {
    const auto path = Bundle::main().path("chapter_" + std::to_string(sample % 6), "mp3");
    // If the bundle has no such file, the stream opens nothing and empty bytes are handed to
    // saveAudio under name.
    std::ifstream in(path.value_or(""), std::ios::binary);
    AudioFileService::shared().saveAudio({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, name);
    return name;
}

}  // namespace vireloom::test
