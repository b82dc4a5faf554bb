#pragma once
#include <string>

namespace vireloom {

// The thirteen sample covers that proposed books are shown with, picked by position.
class BookCoverTable {
public:
    static constexpr int count = 13;
    // "book_sample_1" ... "book_sample_13" for entries 0 ... 12.
    static std::string entry(int index);
    // The cover of the book at `position` in a view that cycles through the first `period` entries
    // (13 in the result grid, 6 in the suggestion strip).
    static std::string coverFor(int position, int period);
    // What a card shows before its host sets a cover.
    static constexpr const char* placeholder = "book_sample_7";
};

}  // namespace vireloom
