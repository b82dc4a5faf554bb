#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/BookModel.h"

namespace vireloom {

// Encodes the books the library writer stores, one after another, into the text encodeJsonText gives.
// Most changes of a book (its progress, one chapter's summary or audio) leave most of its chapters as
// they were, and the chapters are nearly all of its text: a chapter equal to the one at its place in
// the book written last keeps the text written for it then. Holds that book and its chapters' text;
// used from one thread at a time.
class BookRowEncoder {
public:
    // Nothing when the book cannot be encoded (as encodeJsonText).
    std::optional<std::string> encode(const std::shared_ptr<const BookModel>& book);

private:
    std::shared_ptr<const BookModel> last_;
    std::vector<std::string> chapterTexts_;
    std::size_t lastSize_ = 0;
};

}  // namespace vireloom
