#pragma once

namespace vireloom {

struct BookModel;

// What the new-book flow changes on the options sheet.
class SummaryBookDisplay {
public:
    virtual ~SummaryBookDisplay() = default;
    // The sheet's loading overlay while the book's details are on their way.
    virtual void setLoading(bool on) = 0;
    // The overlay, saying why, while the new book waits for the library (still loading) to join it.
    virtual void setWaitingForLibrary(bool on) = 0;
    // Shows the error popup with the last recorded API error.
    virtual void showErrorPopup() = 0;
    // The new book is in the library: the sheet closes and hands it on.
    virtual void bookCreated(const BookModel& book) = 0;
};

}  // namespace vireloom
