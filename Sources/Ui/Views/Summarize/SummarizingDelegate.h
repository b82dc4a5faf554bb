#pragma once
#include <QString>

namespace vireloom {

// What the summarising screen tells the screen that opened it to continue a book. Held weakly.
class SummarizingDelegate {
public:
    virtual ~SummarizingDelegate() = default;
    // The run is over (finished, or left after a cancel): take the book again from the library.
    virtual void summarizingDidFinish() = 0;
    // Send Email on the error popup: open the support mail with both texts.
    virtual void openSupportMail(const QString& description, const QString& code) = 0;
};

}  // namespace vireloom
