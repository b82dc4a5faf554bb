#pragma once
#include <QPointer>
#include <QRect>
#include <QWidget>

class QAbstractScrollArea;

namespace vireloom {

// The thin bar a scrolling view shows on its right edge while its content is longer than what it
// shows: a rounded thumb on a faint track, telling how much lies above and below. It takes no input
// and is hidden while everything shows. Its ink is the view's text colour, or black or white where
// that would not stand out, strong enough that the thumb keeps 3:1 against its track. A view inside
// another whose bar shows on the same edge puts its bar just inside that one.
//
// Every scrolling view has one: the page of a short window (ScrollingRoot), each CollectionView, and
// each scroll area whose own vertical bar is off (given one as it is first shown, once `install` ran;
// an area opts out with the property `showsScrollIndicator` set to false).
class ScrollIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int barWidth = 4, edgeInset = 3, leastThumb = 24;

    explicit ScrollIndicator(QWidget* parent);

    // Places the bar for a view that shows `shown` (a rectangle of the parent) of its content, scrolled
    // `offset` of at most `most`; hides it where nothing more lies beyond what shows.
    void follow(const QRect& shown, double offset, double most);
    // How far the bar's ends keep from the shown part's ends (round corners of a card or sheet).
    void setEndInset(int inset) { endInset_ = inset; }
    // The widget the bar lies over, whose background the thumb must stand out on (the parent by default).
    void setBackdrop(QWidget* backdrop) { backdrop_ = backdrop; }

    int thumbTop() const { return thumbTop_; }
    int thumbHeight() const { return thumbHeight_; }
    // The colour of the background under the bar, and the bar's own: a faint track of the ink over that
    // background, and a thumb of 3:1 or more against the track.
    QColor backgroundColor() const;
    QColor trackColor() const;
    QColor thumbColor() const;

    // The bar of `area`, made on first use: it follows the area's vertical scroll bar, and shows while
    // that bar is off.
    static ScrollIndicator* of(QAbstractScrollArea* area);
    // Gives each scroll area its bar as it is first shown. Once per application; later calls do nothing.
    static void install();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    int besideOuterBars(int x, int top, int height) const;
    QColor ink() const;

    QPointer<QWidget> backdrop_;
    int endInset_ = 16;
    QRect shown_;
    double offset_ = 0, most_ = 0;
    int thumbTop_ = 0, thumbHeight_ = 0;
};

}  // namespace vireloom
