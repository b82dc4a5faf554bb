/*
 * Places and draws the thin scroll bar. follow stores the shown rectangle and scroll range, place
 * turns them into the bar's geometry and thumb, and paintEvent draws a track and thumb coloured
 * from the nearest opaque background. Scroll areas get their bar from of(), where an AreaFollower
 * feeds follow from the area's vertical scroll bar; install adds an application-wide filter that
 * calls of() on each area as it is polished. Bars of nested views on the same edge shift left of
 * an outer visible bar, and are placed again when that bar shows or hides.
 */
#include "ScrollIndicator.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "Framework/ColorContrast.h"

namespace vireloom {

namespace {
constexpr const char* kAreaIndicator = "scrollAreaIndicator";
constexpr const char* kShows = "showsScrollIndicator";
constexpr double kTrackAlpha = 0.15, kThumbAlpha = 0.45;
// A little over the 3:1 asked of a bar, so the thumb's antialiased rounding keeps it.
constexpr double kThumbContrast = 3.2;

// A straight per-channel mix: alpha 0 gives under, 1 gives over. The result is opaque, since the
// inputs' own alpha is ignored.
QColor blend(const QColor& under, const QColor& over, double alpha) {
    const auto mix = [alpha](double a, double b) { return a + (b - a) * alpha; };
    return QColor::fromRgbF(static_cast<float>(mix(under.redF(), over.redF())),
                            static_cast<float>(mix(under.greenF(), over.greenF())),
                            static_cast<float>(mix(under.blueF(), over.blueF())));
}

// Keeps an area's bar in step with the area's vertical scroll bar and size.
class AreaFollower : public QObject {
public:
    // Parented to the bar, so it goes with the bar; the QPointers let update do nothing once
    // either the area or the bar is gone.
    AreaFollower(QAbstractScrollArea* area, ScrollIndicator* bar) : QObject(bar), area_(area), bar_(bar) {
        QScrollBar* vertical = area->verticalScrollBar();
        connect(vertical, &QScrollBar::rangeChanged, this, [this] { update(); });
        connect(vertical, &QScrollBar::valueChanged, this, [this] { update(); });
        area->installEventFilter(this);
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                 event->type() == QEvent::LayoutRequest || event->type() == QEvent::DynamicPropertyChange))
            update();
        // Returns false so the area still handles every event itself.
        return false;
    }

private:
    void update() {
        if (!area_ || !bar_) return;
        const QScrollBar* vertical = area_->verticalScrollBar();
        const QVariant shows = area_->property(kShows);
        // The bar shows only while the area's own vertical bar is always off; an unset property
        // counts as showing, and only an explicit false opts out.
        if (area_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || (shows.isValid() && !shows.toBool())) {
            bar_->hide();
            return;
        }
        // Offset and range are taken from the scroll bar's minimum. For example, minimum 10, value
        // 30 and maximum 110 give an offset of 20 out of at most 100.
        bar_->follow(area_->viewport()->geometry(), vertical->value() - vertical->minimum(),
                     vertical->maximum() - vertical->minimum());
    }

    QPointer<QAbstractScrollArea> area_;
    QPointer<ScrollIndicator> bar_;
};

// Gives each scroll area its bar as Qt polishes it, before it first shows.
class AreaWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polish reaches each widget before it first shows; of() reuses an existing bar, so a
        // repeated polish makes no second one.
        if (event->type() == QEvent::Polish)
            if (auto* area = qobject_cast<QAbstractScrollArea*>(watched)) ScrollIndicator::of(area);
        return false;
    }
};
}  // namespace

ScrollIndicator::ScrollIndicator(QWidget* parent) : QWidget(parent) {
    // Clicks and scrolling pass through to the view below, and the bar stays hidden until follow
    // finds content beyond what shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName("scrollIndicator");
    hide();
}

void ScrollIndicator::follow(const QRect& shown, double offset, double most) {
    shown_ = shown;
    offset_ = offset;
    most_ = most;
    place();
}

void ScrollIndicator::place() {
    // Taken before showing or hiding, so a change in visibility can set the bars of inner views
    // placing themselves again.
    const bool wasShown = !isHidden();
    const int top = shown_.top() + endInset_, track = shown_.height() - 2 * endInset_;
    // Content that is less than half a pixel longer than the view counts as fitting, and a track
    // shorter than the least thumb cannot hold one.
    if (most_ <= 0.5 || track < leastThumb) {
        hide();
    } else {
        // The x starts barWidth plus edgeInset in from the right edge: for a view spanning 0 to
        // 399 that is 393, leaving 3 pixels to the edge.
        setGeometry(besideOuterBars(shown_.right() + 1 - edgeInset - barWidth, top, track), top, barWidth, track);
        const double length = shown_.height();
        // The thumb's share of the track is the shown length over the whole length. For a 600 high
        // view with endInset 16, the track is 568; with most 1200 the thumb is round(568*600/1800)
        // = 189, and at offset 600 its top is lround(379*0.5) = 190.
        const int thumb = std::max(leastThumb, static_cast<int>(std::lround(track * length / (length + most_))));
        const int thumbTop = static_cast<int>(std::lround((track - thumb) * std::clamp(offset_, 0.0, most_) / most_));
        if (thumbTop != thumbTop_ || thumb != thumbHeight_) {
            thumbTop_ = thumbTop;
            thumbHeight_ = thumb;
            update();
        }
        show();
    }
    // The bars of views inside this one step aside from it, or back.
    if (wasShown != !isHidden() && parentWidget())
        for (ScrollIndicator* inner : parentWidget()->findChildren<ScrollIndicator*>())
            if (inner != this && inner->parentWidget() != parentWidget()) inner->place();
}

int ScrollIndicator::besideOuterBars(int x, int top, int height) const {
    // A view scrolling inside another that shows its bar on the same edge puts its own bar just inside it.
    for (QWidget* outer = parentWidget() ? parentWidget()->parentWidget() : nullptr; outer; outer = outer->parentWidget())
        for (ScrollIndicator* bar : outer->findChildren<ScrollIndicator*>(Qt::FindDirectChildrenOnly)) {
            if (bar->isHidden()) continue;
            // An outer bar's position is mapped into this bar's parent; if the two overlap both
            // across and down, x moves to its left by edgeInset, and each ancestor level may move
            // it again.
            const QRect there(parentWidget()->mapFrom(outer, bar->pos()), bar->size());
            if (there.left() < x + barWidth && x < there.right() + 1 && there.top() < top + height &&
                top < there.bottom() + 1)
                x = there.left() - edgeInset - barWidth;
        }
    return x;
}

QColor ScrollIndicator::backgroundColor() const {
    // The nearest widget at or around the backdrop that paints an opaque background of its own colour.
    for (const QWidget* w = backdrop_ ? backdrop_.data() : parentWidget(); w; w = w->parentWidget()) {
        const QColor c = w->palette().color(w->backgroundRole());
        const QWidget* around = w->parentWidget();
        // A widget counts as painting its own colour if it fills its background, is a window, has
        // no parent, or differs from its parent's colour for that role. Only fully opaque colours
        // are taken, and the bar's own Window colour is the fallback.
        const bool own = w->autoFillBackground() || w->isWindow() || !around ||
                         around->palette().color(w->backgroundRole()) != c;
        if (own && c.alpha() == 255) return c;
    }
    return palette().color(QPalette::Window);
}

QColor ScrollIndicator::ink() const {
    const QColor under = backgroundColor();
    const QColor text = palette().color(QPalette::WindowText);
    // The text colour is kept at 4.5:1 or more; otherwise black or white, whichever contrasts
    // more, with black on a tie.
    if (contrastRatio(text, under) >= 4.5) return text;
    const QColor black(Qt::black), white(Qt::white);
    return contrastRatio(black, under) >= contrastRatio(white, under) ? black : white;
}

QColor ScrollIndicator::trackColor() const { return blend(backgroundColor(), ink(), kTrackAlpha); }

QColor ScrollIndicator::thumbColor() const {
    const QColor track = trackColor(), over = ink();
    // Starting at 45% ink, the thumb darkens or lightens by 5% steps until it reaches
    // kThumbContrast against the track. std::min caps alpha at 1, where the thumb is the ink
    // itself and the loop ends.
    for (double alpha = kThumbAlpha;; alpha = std::min(1.0, alpha + 0.05)) {
        const QColor thumb = blend(track, over, alpha);
        if (alpha >= 1 || contrastRatio(thumb, track) >= kThumbContrast) return thumb;
    }
}

void ScrollIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A radius of half the width gives fully round ends; thumbTop_ is already in the bar's own
    // coordinates.
    const double r = width() / 2.0;
    // The track is opaque, so the thumb keeps its contrast over pictures as over the page.
    p.setBrush(trackColor());
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.setBrush(thumbColor());
    p.drawRoundedRect(QRectF(0, thumbTop_, width(), thumbHeight_), r, r);
}

ScrollIndicator* ScrollIndicator::of(QAbstractScrollArea* area) {
    if (!area) return nullptr;
    // Found by object name among direct children only, so a bar made with the plain constructor is
    // not taken for the area's.
    if (auto* made = area->findChild<ScrollIndicator*>(kAreaIndicator, Qt::FindDirectChildrenOnly)) return made;
    auto* bar = new ScrollIndicator(area);
    bar->setObjectName(kAreaIndicator);
    // Colours are judged against the viewport, which is what the bar lies over.
    bar->setBackdrop(area->viewport());
    new AreaFollower(area, bar);
    return bar;
}

void ScrollIndicator::install() {
    static QPointer<AreaWatch> installed;
    // The static QPointer clears if the filter object is destroyed, so a later call with a live
    // application installs it again; without an application nothing happens.
    if (installed || !qApp) return;
    installed = new AreaWatch(qApp);
    qApp->installEventFilter(installed);
}

}  // namespace vireloom
