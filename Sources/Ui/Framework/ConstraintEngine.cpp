/*
 * One engine per parent widget, found again by object name among its direct children, places the
 * parent's constrained children. It does so whenever the parent resizes or asks for a layout, and
 * whenever a constraint is added. Children are solved in the order their first constraint arrived,
 * depth first through the siblings they anchor to. On a scrolling root, anchor rectangles are
 * converted between page and root coordinates for pinned and unpinned children.
 */
#include "ConstraintEngine.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

#include "Framework/ScrollingRoot.h"

namespace vireloom {

namespace {
double attributeValue(const QRectF& r, LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::left: return r.left();
        case LayoutAttribute::right: return r.left() + r.width();
        case LayoutAttribute::top: return r.top();
        case LayoutAttribute::bottom: return r.top() + r.height();
        case LayoutAttribute::centerX: return r.left() + r.width() / 2;
        case LayoutAttribute::centerY: return r.top() + r.height() / 2;
        case LayoutAttribute::width: return r.width();
        case LayoutAttribute::height: return r.height();
    }
    return 0;
}

// Places one axis from its optional start, end, centre and size; `hint` fills a missing size.
void solveAxis(std::optional<double> start, std::optional<double> end, std::optional<double> centre,
               std::optional<double> size, double hint, double current, double& pos, double& len) {
    // Size wins over edges; then two edges, or an edge and the centre doubled: start 10 and centre
    // 40 give a length of 60.
    if (size)
        len = *size;
    else if (start && end)
        len = *end - *start;
    else if (start && centre)
        len = 2 * (*centre - *start);
    else if (end && centre)
        len = 2 * (*end - *centre);
    else
        len = hint;
    // A negative length, as from an end placed before its start, becomes zero.
    len = std::max(0.0, len);
    if (start)
        pos = *start;
    else if (end)
        pos = *end - len;
    else if (centre)
        pos = *centre - len / 2;
    else
        pos = current;
}
}  // namespace

// The name is what of() searches for; the filter lets the engine see the parent's resizes.
ConstraintEngine::ConstraintEngine(QWidget* parent) : QObject(parent), parent_(parent) {
    setObjectName("constraintEngine");
    parent->installEventFilter(this);
}

ConstraintEngine* ConstraintEngine::of(QWidget* parent, bool create) {
    if (!parent) return nullptr;
    if (auto* e = parent->findChild<ConstraintEngine*>("constraintEngine", Qt::FindDirectChildrenOnly)) return e;
    return create ? new ConstraintEngine(parent) : nullptr;
}

void ConstraintEngine::add(const ConstraintPtr& constraint) {
    QWidget* child = constraint->view();
    auto& list = constraints_[child];
    // Only the first constraint of a child records its place in the order and ties its destruction
    // to remove().
    if (list.empty()) {
        order_.emplace_back(child);
        connect(child, &QObject::destroyed, this, [this, child] { remove(child); });
    }
    list.push_back(constraint);
    layout();
}

void ConstraintEngine::remove(QWidget* child) {
    constraints_.erase(child);
    // Entries whose widget is already gone are dropped as well.
    std::erase_if(order_, [child](const QPointer<QWidget>& p) { return !p || p == child; });
}

std::vector<ConstraintPtr> ConstraintEngine::constraintsOf(QWidget* child) const {
    auto it = constraints_.find(child);
    return it == constraints_.end() ? std::vector<ConstraintPtr>{} : it->second;
}

bool ConstraintEngine::coversParent(const QWidget* child) const {
    auto it = constraints_.find(child);
    if (it == constraints_.end()) return false;
    using A = LayoutAttribute;
    bool edge[4] = {};
    for (const auto& c : it->second) {
        const auto a = c->attribute();
        // Only active edges anchored to the same edge of the parent, with multiplier 1 and
        // constant 0, count.
        if (!c->isActive() || !c->anchor() || c->anchorView() != parent_ || c->anchor()->attribute != a ||
            c->multiplier() != 1 || c->constant() != 0)
            continue;
        if (a == A::left || a == A::right || a == A::top || a == A::bottom) edge[static_cast<int>(a)] = true;
    }
    return edge[0] && edge[1] && edge[2] && edge[3];
}

bool ConstraintEngine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) layout();
    return QObject::eventFilter(watched, event);
}

void ConstraintEngine::layout() {
    // A layout asked for while one runs, as by events that the geometry changes send, returns at
    // once.
    if (solving_) return;
    solving_ = true;
    scrolling_ = ScrollingRoot::of(parent_);
    std::set<QWidget*> visiting, done;
    // Walks a copy, so children removed during solving leave the loop intact.
    const auto order = order_;
    for (auto& child : order)
        if (child) solve(child, visiting, done);
    solving_ = false;
    if (scrolling_) ScrollingRoot::of(parent_)->pageLaidOut();
}

QRectF ConstraintEngine::anchorRect(QWidget* anchor, bool forPinned) const {
    // On a scrolling root, a child lays out on the page (shifted by the scroll) or, pinned, on the
    // root; a sibling of the other kind is seen where the page's end would put it.
    if (anchor == parent_) {
        if (!scrolling_ || forPinned) return QRectF(0, 0, parent_->width(), parent_->height());
        // Unpinned children see the whole page moved up by the scroll: an offset of 200 gives a
        // rect at y -200, page-height tall.
        return QRectF(0, -scrolling_->offset(), parent_->width(), scrolling_->pageHeight());
    }
    if (anchor->parentWidget() == parent_) {
        if (!scrolling_) return QRectF(anchor->geometry());
        const bool anchorPinned = ScrollingRoot::isPinned(anchor);
        if (anchorPinned == forPinned) return QRectF(anchor->geometry());
        // How far the page's coordinates lie from the root's; a sibling of the other kind is
        // shifted by it.
        const double shift = scrolling_->offset() - (scrolling_->pageHeight() - parent_->height());  // page to root
        return QRectF(anchor->geometry()).translated(0, anchorPinned ? -shift : shift);
    }
    // Any other view of the same window: through global coordinates.
    const QPoint offset = anchor->mapToGlobal(QPoint(0, 0)) - parent_->mapToGlobal(QPoint(0, 0));
    return QRectF(QPointF(offset), QSizeF(anchor->size()));
}

void ConstraintEngine::solve(QWidget* child, std::set<QWidget*>& visiting, std::set<QWidget*>& done) {
    // Done children are skipped; one still being visited is part of a cycle and is read at its
    // current geometry.
    if (done.count(child) || visiting.count(child)) return;
    auto it = constraints_.find(child);
    if (it == constraints_.end() || child->parentWidget() != parent_) return;
    visiting.insert(child);
    std::optional<double> v[8];
    const bool pinned = scrolling_ && ScrollingRoot::isPinned(child);
    for (auto& c : it->second) {
        if (!c->isActive()) continue;
        double value = c->constant();
        if (c->anchor()) {
            QWidget* a = c->anchorView();
            if (!a) continue;  // the anchor view is gone
            // A sibling anchor is solved first so its rectangle is current when read.
            if (a != parent_ && a->parentWidget() == parent_) solve(a, visiting, done);
            value += attributeValue(anchorRect(a, pinned), c->anchor()->attribute) * c->multiplier();
        }
        // Later constraints on the same attribute overwrite earlier ones; the value is the
        // constant plus the anchor attribute times the multiplier.
        v[static_cast<int>(c->attribute())] = value;
    }
    using A = LayoutAttribute;
    auto at = [&](A a) { return v[static_cast<int>(a)]; };
    const QSize hint = child->sizeHint();
    double x = 0, w = 0, y = 0, h = 0;
    solveAxis(at(A::left), at(A::right), at(A::centerX), at(A::width), hint.width() >= 0 ? hint.width() : child->width(),
              child->x(), x, w);
    double hintH = hint.height() >= 0 ? hint.height() : child->height();
    // Height for width uses the width just solved, so the horizontal axis is done first.
    if (child->hasHeightForWidth()) hintH = child->heightForWidth(static_cast<int>(std::lround(w)));
    solveAxis(at(A::top), at(A::bottom), at(A::centerY), at(A::height), hintH, child->y(), y, h);
    const int l = static_cast<int>(std::lround(x)), t = static_cast<int>(std::lround(y));
    // Both edges are rounded rather than the size, so touching edges stay touching: x 10.4 and w
    // 20.4 give left 10 and width 21.
    const QRect r(l, t, static_cast<int>(std::lround(x + w)) - l, static_cast<int>(std::lround(y + h)) - t);
    if (child->geometry() != r) {
        child->setGeometry(r);
        // A hidden child gets its resize event only when shown: lay its own children out now.
        if (auto* inner = of(child, false)) inner->layout();
    }
    visiting.erase(child);
    done.insert(child);
}

}  // namespace vireloom
