#pragma once
#include <string>
#include <vector>

#include "Models/BookModel.h"

namespace vireloom::bench {

// About 4 KB of text, the size of one chapter's summary.
inline std::string chapterText() {
    std::string text;
    for (int i = 0; text.size() < 4000; ++i) text += "Sentence " + std::to_string(i) + " of a chapter summary. ";
    return text;
}

// A library of `books` summarised books of 12 chapters of `text` each (about 4 KB when not given), the
// newest opened last.
inline std::vector<BookModel> makeLibrary(int books, const std::string& text = chapterText()) {
    std::vector<BookModel> library;
    library.reserve(books);
    for (int b = 0; b < books; ++b) {
        BookModel book;
        book.id = std::to_string(1700000000 + b);
        book.title = "Book " + book.id;
        book.thumb = "book_sample_" + std::to_string(b % 13 + 1);
        book.introduction = text.substr(0, 600);
        book.author = "Author";
        book.language = "en";
        book.openTime = book.createdDate = 1700000000 + b;
        book.lastReadPercent = 100.0f / 12;
        book.isDoneSummarise = true;
        book.format = "key_idea";
        for (int c = 0; c < 12; ++c)
            book.chapters.push_back(ChapterModel{"c" + std::to_string(c), "Chapter " + std::to_string(c), text,
                                                 {"First idea", "Second idea"}, true, std::nullopt});
        library.push_back(std::move(book));
    }
    return library;
}

}  // namespace vireloom::bench
