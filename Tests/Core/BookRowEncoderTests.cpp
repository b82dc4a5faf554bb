#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "Models/BookModel.h"
#include "Models/BookRowEncoder.h"
#include "Models/JsonCoding.h"

using namespace vireloom;

namespace {

BookModel bookWithChapters(const std::string& id, int chapters) {
    BookModel book;
    book.id = id;
    book.title = "Book " + id;
    for (int c = 0; c < chapters; ++c)
        book.chapters.push_back(ChapterModel{"c" + std::to_string(c), "Chapter " + std::to_string(c),
                                             std::string(300 + c, 'a' + static_cast<char>(c)), {"idea"}, true, std::nullopt});
    return book;
}

}  // namespace

TEST(BookRowEncoder, EachBookOfAChangingLibraryIsWrittenAsItsOwnEncodingWritesIt) {
    // The writer keeps the text of the chapters it wrote last: every change must still give exactly the
    // text the book encodes to, whatever changed, in whichever book, and after a book it could not write.
    std::mt19937 random(5);
    std::vector<std::shared_ptr<const BookModel>> books;
    for (int b = 0; b < 3; ++b) books.push_back(std::make_shared<const BookModel>(bookWithChapters("b" + std::to_string(b), 4 + b)));
    BookRowEncoder encoder;
    for (int step = 0; step < 1500; ++step) {
        auto& slot = books[random() % books.size()];
        BookModel book = *slot;
        const std::size_t count = book.chapters.size();
        const std::size_t at = count ? random() % count : 0;
        switch (random() % 9) {
        case 0: book.lastReadPercent = static_cast<float>(random() % 1000) / 10; break;
        case 1: if (count) book.chapters[at].content = "summary " + std::to_string(step); break;
        case 2: if (count) book.chapters[at].chapterAudio = "audio_" + std::to_string(step); break;
        case 3: if (count) book.chapters[at].id = "c" + std::to_string(step); break;
        case 4: if (count > 1) std::swap(book.chapters[0], book.chapters[count - 1]); break;
        case 5: book.chapters.push_back(ChapterModel{"n" + std::to_string(step), "New", "", {}, false, std::nullopt}); break;
        case 6: if (count) book.chapters = std::vector<ChapterModel>(book.chapters.begin(), book.chapters.end() - 1); break;
        case 7: if (count) book.chapters[at].ideas = {"cut short \xE6\x9B"}; break;  // not UTF-8: cannot be written
        case 8: book.chapters = std::vector<ChapterModel>(book.chapters.begin(), book.chapters.end()); break;  // equal, not shared
        }
        slot = std::make_shared<const BookModel>(std::move(book));
        ASSERT_EQ(encoder.encode(slot), encodeJsonText(*slot)) << "step " << step;
        if (!encodeJsonText(*slot)) slot = std::make_shared<const BookModel>(bookWithChapters(slot->id, 3));
    }
}
