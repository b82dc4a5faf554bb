#pragma once
#include <QFont>
#include <QLabel>
#include <QStaticText>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vireloom {

// A plain-text label that breaks its lines at spaces and line breaks only, so a path, an address or a
// name is never split at a slash or a hyphen. A word wider than the label gets a line of its own, in a
// smaller size (down to half) until it fits; only a word still too wide at half size is broken, where
// the line ends. The lines are laid out once per width, text and font, and kept for later layouts and
// paints.
class WordKeepingLabel : public QLabel {
    Q_OBJECT
public:
    struct Line {
        QString text;
        QFont font;
    };

    explicit WordKeepingLabel(QWidget* parent = nullptr);

    // The lines the text takes in `width` pixels, top to bottom.
    std::vector<Line> linesFor(int width) const;
    // The lines drawn now: those its parents leave wholly in sight, up to the content of a scrolling view
    // around it (whose fold cuts nothing: the lines it scrolls out of sight are drawn where they lie).
    // When lines are left out below, the last one shown ends in "…", after as many of its words as fit
    // before it.
    QStringList shownLines() const;
    // Lays the text out at the label's width and draws the lines that fit in `height` once, out of
    // sight, so that the paints that show them find them shaped and their letters made.
    void readyLines(int height);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        int width = 0;
        std::vector<Line> lines;
        std::vector<int> tops;  // each line's top; one more entry for the bottom of the last
        std::vector<QStaticText> drawn;  // each line as drawn: shaped at its first paint, then kept
        // Each line ended in "…", for when it is the last one shown and lines below it are left out:
        // made when first needed (as a details area opening frame by frame needs one line after another)
        // or ahead, and kept.
        std::vector<std::optional<QStaticText>> ended;
    };
    // The layout for `width` of the current text and font, made on first use.
    const Layout& layoutFor(int width) const;
    Layout& layoutFor(int width);
    // The part of the label its parents leave in sight, up to the content of a scrolling view around it.
    QRect inSight() const;
    // How many lines, from the first, are wholly in sight.
    std::size_t wholeLinesInSight(const Layout& layout) const;
    // Line `index` ended in "…".
    QString endedLine(const Layout& layout, std::size_t index) const;
    QStaticText& endedStaticLine(Layout& layout, std::size_t index) const;

    mutable QString laidText_;
    mutable QFont laidFont_;
    mutable std::vector<Layout> layouts_;  // the few widths asked for lately, newest last
};

}  // namespace vireloom
