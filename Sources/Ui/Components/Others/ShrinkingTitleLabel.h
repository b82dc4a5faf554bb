#pragma once
#include <QFont>
#include <QLabel>

namespace vireloom {

// A wrapping title of at most `maximumLines` lines: a longer text is set smaller, down to half the
// base size, until it fits; what still does not fit is cut below the last line.
class ShrinkingTitleLabel : public QLabel {
    Q_OBJECT
public:
    ShrinkingTitleLabel(int maximumLines, const QFont& baseFont, QWidget* parent = nullptr);

    // Picks the largest size (from the base size down) at which the text takes at most the
    // maximum lines of `width`. Call after the text changed.
    void fitToWidth(int width);
    int maximumLines() const { return maximumLines_; }
    int heightForWidth(int width) const override;

private:
    int linesAt(const QFont& font, int width) const;

    int maximumLines_;
    QFont baseFont_;
};

}  // namespace vireloom
