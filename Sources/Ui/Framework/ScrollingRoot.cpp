/*
 * Makes a root widget's page scroll when its design height exceeds the root. The offset is kept
 * here; setOffset calls relayout, which lays out the root and its visible pinned children again,
 * places the ScrollIndicator over the part between pinned top and bottom rows, and emits scrolled.
 * Drags and wheels reach setOffset through a DesktopScrollInput target. Flicks and reveal animate
 * glide_ from 0 to 1, mapped between glideFrom_ and glideTo_. Resize, layout and show events on
 * the root queue one bar update on the main scheduler.
 */
#include "ScrollingRoot.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "Framework/AnimatedValue.h"
#include "Framework/ConstraintEngine.h"
#include "Framework/DesktopScrollInput.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/ScrollIndicator.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
constexpr const char* kObjectName = "scrollingRoot";
constexpr const char* kPinned = "scrollingRootPinned";
constexpr const char* kOnPage = "scrollingRootOnPage";
}  // namespace

ScrollingRoot::ScrollingRoot(QWidget* root, std::function<double()> designHeight)
    : QObject(root), root_(root), designHeight_(std::move(designHeight)), glide_(std::make_unique<AnimatedValue>(0)) {
    setObjectName(kObjectName);
    glide_->onChange([this](double p) {
        // onChange also fires for setValue. Skipping changes made outside an animation, except the
        // final 1, keeps a stop (setValue(0)) from jumping the page back to glideFrom_.
        if (!glide_->isAnimating() && p != 1) return;
        setOffset(glideFrom_ + (glideTo_ - glideFrom_) * p);
    });
    DesktopScrollInput::Target t;
    // The input target's callbacks each check this pointer, so they do nothing once this object is
    // gone.
    QPointer<ScrollingRoot> self(this);
    t.offset = [self] { return QPointF(0, self ? self->offset() : 0); };
    t.minOffset = [] { return QPointF(0, 0); };
    t.maxOffset = [self] { return QPointF(0, self ? self->maxOffset() : 0); };
    t.setOffset = [self](QPointF o) {
        if (self) self->setOffset(o.y());
    };
    t.stop = [self] {
        if (self) self->glide_->setValue(0);
    };
    t.endDrag = [self](QPointF, QPointF velocity) {
        // Only a release faster than flickSpeed glides. The glide goes velocity times half of
        // glideSeconds: with a velocity of 1000 and glideSeconds of 0.5, the page moves 250
        // further, clamped to the page.
        if (!self || std::abs(velocity.y()) <= DesktopScrollInput::flickSpeed) return;
        const double to = std::clamp(self->offset() + velocity.y() * DesktopScrollInput::glideSeconds / 2, 0.0,
                                     self->maxOffset());
        if (to == self->offset()) return;
        self->glideFrom_ = self->offset();
        self->glideTo_ = to;
        self->glide_->setValue(0);
        self->glide_->animateTo(1, DesktopScrollInput::glideSeconds, AnimationCurve::easeOut);
    };
    // Input is ignored while the root is disabled or gone.
    t.enabled = [self] { return self && self->root_ && self->root_->isEnabled(); };
    new DesktopScrollInput(root, std::move(t));
    bar_ = new ScrollIndicator(root);
    root->installEventFilter(this);
}

bool ScrollingRoot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == root_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        pageLaidOut();
    return QObject::eventFilter(watched, event);
}

void ScrollingRoot::pageLaidOut() {
    // The bar follows the rows once the root has laid them all out for this change; a page whose height
    // changed meanwhile (its screen's rows did) is laid out again first.
    if (barQueued_) return;
    // Coalesces the many resize and layout events of one change into a single scheduled pass.
    barQueued_ = true;
    QPointer<ScrollingRoot> self(this);
    sharedSchedulers().main->schedule([self] {
        if (!self) return;
        self->barQueued_ = false;
        if (self->pageHeight() != self->laidPageHeight_) self->relayout();
        else self->placeBar();
    });
}

ScrollingRoot::~ScrollingRoot() = default;

ScrollIndicator* ScrollingRoot::scrollBar() const { return bar_; }

ScrollingRoot* ScrollingRoot::install(QWidget* root, std::function<double()> designHeight) {
    // Installing again keeps the object and its offset, and only takes the new design height
    // before laying out.
    if (auto* existing = of(root)) {
        existing->designHeight_ = std::move(designHeight);
        existing->relayout();
        return existing;
    }
    auto* made = new ScrollingRoot(root, std::move(designHeight));
    made->relayout();
    return made;
}

ScrollingRoot* ScrollingRoot::of(const QWidget* root) {
    return root ? root->findChild<ScrollingRoot*>(kObjectName, Qt::FindDirectChildrenOnly) : nullptr;
}

// Walks from the widget up through its ancestors, so the nearest scrolling root wins.
ScrollingRoot* ScrollingRoot::around(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* s = of(w)) return s;
    return nullptr;
}

void ScrollingRoot::pin(QWidget* child) {
    child->setProperty(kPinned, true);
    if (QWidget* parent = child->parentWidget()) layoutIfNeeded(parent);
}

void ScrollingRoot::keepOnPage(QWidget* child) {
    child->setProperty(kOnPage, true);
    if (QWidget* parent = child->parentWidget()) layoutIfNeeded(parent);
}

bool ScrollingRoot::isPinned(const QWidget* child) {
    if (!child) return false;
    // An explicit pin wins, then an explicit keep-on-page. Otherwise a child whose constraints
    // cover its whole parent counts as pinned.
    if (child->property(kPinned).toBool()) return true;
    if (child->property(kOnPage).toBool()) return false;
    const ConstraintEngine* engine = ConstraintEngine::of(child->parentWidget(), false);
    return engine && engine->coversParent(child);
}

double ScrollingRoot::pageHeight() const {
    if (!root_) return 0;
    const double own = root_->height();
    // Never shorter than the root itself; the design height is rounded. With a root of 700 and a
    // design height of 1234.6, the page is 1235 and maxOffset is 535.
    return std::max(own, designHeight_ ? std::round(designHeight_()) : 0.0);
}

double ScrollingRoot::maxOffset() const { return root_ ? std::max(0.0, pageHeight() - root_->height()) : 0; }

// Clamped on read because the page may have shrunk since offset_ was set.
double ScrollingRoot::offset() const { return std::clamp(offset_, 0.0, maxOffset()); }

void ScrollingRoot::setOffset(double offset) {
    // Whole pixels only; an unchanged result returns before relayout, so repeated equal offsets
    // cost nothing.
    const double next = std::round(std::clamp(offset, 0.0, maxOffset()));
    if (next == offset_) return;
    offset_ = next;
    relayout();
}

void ScrollingRoot::relayout() {
    if (!root_) return;
    laidPageHeight_ = pageHeight();
    layoutIfNeeded(root_);
    // What a pinned overlay anchors to on the page has moved.
    for (QWidget* child : root_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (isPinned(child) && child->isVisible()) layoutIfNeeded(child);
    placeBar();
    // Emitted after every relayout, including ones where the offset stayed the same.
    emit scrolled();
}

void ScrollingRoot::placeBar() {
    if (!bar_ || !root_) return;
    const int top = visibleTop();
    bar_->follow(QRect(0, top, root_->width(), visibleBottom() - top), offset(), maxOffset());
    if (bar_->isHidden()) return;
    // Over the page and its pinned rows, under the overlays that cover the whole root.
    QWidget* firstOverlay = nullptr;
    for (QObject* child : root_->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // An overlay is a pinned child at least half the root's height; the first in stacking
        // order decides, so the bar sits under every overlay from it up.
        if (w && w != bar_ && isPinned(w) && w->height() >= root_->height() / 2) {
            firstOverlay = w;
            break;
        }
    }
    if (firstOverlay) bar_->stackUnder(firstOverlay);
    else bar_->raise();
}

int ScrollingRoot::visibleTop() const {
    int top = 0;
    if (!root_) return top;
    // Short pinned rows centred in the top half are headers; the visible part starts below the
    // lowest of them. In an 800 high root, a header spanning 0 to 59 gives a top of 60.
    for (QWidget* child : root_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (isPinned(child) && child->isVisible() && child->height() < root_->height() / 2 &&
            child->geometry().center().y() < root_->height() / 2)
            top = std::max(top, child->geometry().bottom() + 1);
    return top;
}

int ScrollingRoot::visibleBottom() const {
    if (!root_) return 0;
    int bottom = root_->height();
    // Short pinned rows centred in the bottom half are footers; the visible part ends above the
    // highest of them.
    for (QWidget* child : root_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (isPinned(child) && child->isVisible() && child->height() < root_->height() / 2 &&
            child->geometry().center().y() >= root_->height() / 2)
            bottom = std::min(bottom, child->geometry().top());
    return bottom;
}

void ScrollingRoot::reveal(QWidget* widget, double margin, bool animated) {
    if (root_ && widget) reveal(QRect(widget->mapTo(root_, QPoint(0, 0)), widget->size()), margin, animated);
}

void ScrollingRoot::reveal(const QRect& where, double margin, bool animated) {
    if (!root_ || maxOffset() <= 0) return;
    const int top = visibleTop(), bottom = visibleBottom();
    const double room = bottom - top;
    // The margin shrinks when the room is tight: with 500 of room, a 460 high target and margin
    // 40, it becomes 20.
    const double m = std::clamp((room - where.height()) / 2, 0.0, margin);
    // The move down the page: enough to clear the bottom, never so far that the top goes.
    double move = 0;
    // `where` is in root coordinates as currently shown. With a top of 60, a bottom of 800, margin
    // 16 and a target spanning 780 to 859, the move is 860 + 16 - 800 = 76. The target's top then
    // stays at 688, so the next check leaves it.
    if (where.bottom() + 1 + m > bottom) move = where.bottom() + 1 + m - bottom;
    // A target taller than the room keeps its top in view at the cost of its bottom.
    if (where.top() - move - m < top) move = where.top() - m - top;
    const double next = std::clamp(offset() + move, 0.0, maxOffset());
    // Without animation, or with frames off, any glide is stopped and the offset jumps.
    if (!animated || !AnimatedValue::framesEnabled()) {
        glide_->setValue(0);
        setOffset(next);
        return;
    }
    glideFrom_ = offset();
    glideTo_ = next;
    glide_->setValue(0);
    glide_->animateTo(1, 0.3, AnimationCurve::easeOut);
}

}  // namespace vireloom
