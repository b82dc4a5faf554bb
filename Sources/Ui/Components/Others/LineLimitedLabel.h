#pragma once
#include <QLabel>
#include <QStringList>
#include <optional>

#include "Extensions/AppFonts.h"

namespace vireloom {

// A plain-text label of at most `maximumLines` lines, fitted as every cover text is (LabelFitting):
// lines break between words only, the font steps down from the label's base font until the longest
// word fits, and the last line shown ends in an ellipsis when the text is longer. text() keeps the
// whole text. Vertical alignment follows alignment().
class LineLimitedLabel : public QLabel {
    Q_OBJECT
public:
    explicit LineLimitedLabel(int maximumLines, QWidget* parent = nullptr);
    // A card label: the app face of `style` at `size` in `color`, its base font.
    static LineLimitedLabel* make(QWidget* parent, int maximumLines, const QColor& color, int size, FontStyle style,
                                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

    int maximumLines() const { return maximumLines_; }
    // The font the label is fitted from; also set as its font.
    void setBaseFont(const QFont& font);
    // Whether a text longer than the lines is set smaller (down to half the base size) before it is
    // shortened.
    void setShrinksToLines(bool shrinks) { shrinksToLines_ = shrinks; }
    // Sets the font fitted to `width` and `height` (no height limit when negative). Call after the
    // text or the room changed, before asking heightForWidth.
    void fit(int width, int height = -1);
    // The lines drawn at `width` (the current width when negative).
    QStringList visibleLines(int width = -1) const;
    // The height of the lines drawn at `width`.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the last fit was asked and gave, and the lines last laid out: a cell laid out again at the
    // same size, or painted, does not measure its text again.
    struct Fit {
        QFont base;
        QString text;
        int width = 0;
        int height = 0;
        bool shrinks = false;
        QFont fitted;
    };
    struct Lines {
        QFont font;
        QString text;
        int width = 0;
        QStringList lines;
    };

    int maximumLines_;
    QFont baseFont_;
    bool shrinksToLines_ = false;
    std::optional<Fit> lastFit_;
    mutable std::optional<Lines> lastLines_;
};

}  // namespace vireloom
