#pragma once
#include <string>

namespace vireloom {

// What the summarising flow changes on its screen.
class SummarizingDisplay {
public:
    virtual ~SummarizingDisplay() = default;
    // The ring moves to `percent` (0...1).
    virtual void setProgress(float percent) = 0;
    // Every chapter is summarised (or the tour's script ran out): the screen leaves for what comes next.
    virtual void runDidFinish() = 0;
    // The run was left (cancelled, or its book is gone): the screen closes without opening a book.
    virtual void runDidClose() {}
    // No access token could be had: the "something went wrong" notice.
    virtual void showTokenFailure() {}
    // A chapter request failed: the error popup with the last recorded API error.
    virtual void showErrorPopup() {}
    // The book could not be stored: the error popup with `description`, whose OK closes the screen.
    virtual void showStoreFailure(const std::string& description) { (void)description; }
};

}  // namespace vireloom
