#include "CollectionView.h"

#include "Framework/DesktopScrollInput.h"
#include "Framework/ScrollIndicator.h"
#include "Framework/TapGesture.h"
#include "Rx/SharedSchedulers.h"

#include <QMouseEvent>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace vireloom {

namespace {
constexpr double kFlickSpeed = DesktopScrollInput::flickSpeed;
constexpr double kGlideSeconds = DesktopScrollInput::glideSeconds;
}  // namespace

CollectionView::CollectionView(std::shared_ptr<CollectionViewLayout> layout, QWidget* parent)
    : QWidget(parent), indicator_(new ScrollIndicator(this)) {
    watchAncestors();
    setCollectionLayout(std::move(layout));
    setupScrollInput();
    setupTaps();
    // In-between frames only; the end is applied by the completion, and a stop moves nothing.
    scroll_.onChange([this](double p) {
        if (scroll_.isAnimating()) applyOffset(scrollFrom_ + (scrollTo_ - scrollFrom_) * p);
    });
}

CollectionView::~CollectionView() {
    laterLayout_.dispose();
    if (layout_) layout_->setInvalidationHandler({});
    for (auto& w : ancestors_)
        if (w) w->removeEventFilter(this);
}

void CollectionView::watchAncestors() {
    for (auto& w : ancestors_)
        if (w) w->removeEventFilter(this);
    ancestors_.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        ancestors_.emplace_back(w);
    }
}

bool CollectionView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) watchAncestors();
    const bool done = QWidget::event(event);
    // Moved within its parent or into another one: another part of it may be on show.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Move) layoutCells();
    return done;
}

bool CollectionView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        layoutCells();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        layoutCells();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QRectF CollectionView::cellArea() const {
    // The window's view of this one: every widget around it clips it to its own bounds, however far
    // down a page the view reaches (a grid of many results is millions of pixels tall).
    const QRect own = rect();
    std::optional<QRect> shown;  // none: no widget around it, all of it shows
    QPoint at(0, 0);             // this view's origin in the coordinates of the widget in hand
    for (const QWidget* w = this; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        at += w->pos();
        const QRect bounds = w->parentWidget()->rect().translated(-at);
        shown = shown ? (*shown & bounds) : bounds;
    }
    if (!shown || shown->contains(own)) return own;
    if (shown->isEmpty()) return {};
    const int dx = std::min(shown->width(), own.width()) / 2, dy = std::min(shown->height(), own.height()) / 2;
    return QRectF(shown->adjusted(-dx, -dy, dx, dy) & own);
}

void CollectionView::setCollectionLayout(std::shared_ptr<CollectionViewLayout> layout) {
    if (layout_) layout_->setInvalidationHandler({});
    layout_ = std::move(layout);
    if (layout_) {
        layout_->setInvalidationHandler([this] {
            prepareLayout();
            layoutCells();
        });
    }
    offset_ = minOffset();
    prepareLayout();
    layoutCells();
}

void CollectionView::setDataSource(CollectionViewDataSource* source) {
    dataSource_ = source;
    reloadData();
}

void CollectionView::registerCell(const QString& identifier, std::function<CollectionViewCell*()> factory) {
    factories_[identifier] = std::move(factory);
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& identifier, int index) {
    CollectionViewCell* cell = nullptr;
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
        cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
    } else {
        auto it = factories_.find(identifier);
        if (it == factories_.end()) {
            qWarning("CollectionView: no cell registered under %s", qPrintable(identifier));
            cell = new CollectionViewCell;
        } else {
            cell = it->second();
        }
        cell->reuseIdentifier_ = identifier;
        cell->setParent(this);
    }
    cell->index_ = index;
    return cell;
}

void CollectionView::releaseCell(CollectionViewCell* cell) {
    cell->hide();
    cell->index_ = -1;
    cell->setSelected(false);
    pool_[cell->reuseIdentifier_].push_back(cell);
}

void CollectionView::reloadData() {
    const int before = count_;
    count_ = dataSource_ ? std::max(0, dataSource_->numberOfItems(*this)) : 0;
    if (count_ != before) endReported_ = false;
    for (auto& [i, cell] : visible_) releaseCell(cell);
    visible_.clear();
    if (selected_ && *selected_ >= count_) selected_.reset();
    prepareLayout();
    offset_ = clamped(offset_);
    QWidget* footer = dataSource_ ? dataSource_->footerView(*this) : nullptr;
    if (footer_ && footer_ != footer) footer_->hide();
    footer_ = footer;
    if (footer_ && footer_->parentWidget() != this) footer_->setParent(this);
    layoutCells();
}

void CollectionView::prepareLayout() const {
    if (!layout_) return;
    preparedFor_ = size();
    layout_->prepare({count_, QSizeF(size()), contentInset_});
}

void CollectionView::prepareIfResized() const {
    if (preparedFor_ != size()) prepareLayout();
}

QSizeF CollectionView::contentSize() const {
    if (!layout_) return {};
    prepareIfResized();
    return layout_->contentSize();
}

QPointF CollectionView::minOffset() const { return {-contentInset_.left(), -contentInset_.top()}; }

QPointF CollectionView::maxOffset() const {
    const QSizeF c = contentSize();
    const QPointF lo = minOffset();
    return {std::max(lo.x(), c.width() + contentInset_.right() - width()),
            std::max(lo.y(), c.height() + contentInset_.bottom() - height())};
}

QPointF CollectionView::clamped(QPointF o) const {
    const QPointF lo = minOffset(), hi = maxOffset();
    return {std::clamp(o.x(), lo.x(), hi.x()), std::clamp(o.y(), lo.y(), hi.y())};
}

namespace {
// Whether `child` keeps its updates off only because it was adopted while its parent had them off for a
// moment: Qt turns them back on for the parent alone, and the child would never paint again.
bool keepsBorrowedUpdatesOff(const QWidget* child) {
    const QWidget* parent = child->parentWidget();
    return parent && parent->updatesEnabled() && !child->updatesEnabled() &&
           !child->testAttribute(Qt::WA_ForceUpdatesDisabled);
}
}  // namespace

void CollectionView::layoutCellsLater() {
    if (laterLayoutWaiting_) return;
    laterLayoutWaiting_ = true;
    laterLayout_ = sharedSchedulers().main->schedule([this] {
        laterLayoutWaiting_ = false;
        layoutCells(true);
    });
}

void CollectionView::layoutCells(bool adoptWhileUpdatesOff) {
    if (layingOut_ || !layout_) return;
    // A cell adopted while this view's updates are off takes that over. Qt turns them off while it hands
    // the view the moves and resizes it kept back for a render, and back on for the view alone after,
    // so cells new to the view come from a later turn of the main loop. (Updates still off then were
    // turned off on purpose: Qt turns them on again for the cells too.)
    const bool mayAdopt = updatesEnabled() || adoptWhileUpdatesOff;
    if (!mayAdopt) layoutCellsLater();
    layingOut_ = true;
    prepareIfResized();
    const QRectF area = cellArea();
    std::vector<int> wanted = area.isEmpty() ? std::vector<int>{} : layout_->itemsInRect(area.translated(offset_));
    // Cells that left the view go back to their pools first, so the new items reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            releaseCell(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    bool adoptedCells = false;
    for (int i : wanted) {
        CollectionViewCell* cell;
        auto it = visible_.find(i);
        const bool fresh = it == visible_.end();
        if (fresh) {
            if (!mayAdopt) continue;
            cell = dataSource_ ? dataSource_->cellForItem(*this, i) : nullptr;
            if (!cell) continue;
            cell->index_ = i;
            visible_[i] = cell;
        } else {
            cell = it->second;
        }
        // A cell handed out always paints, whenever it was adopted.
        if (keepsBorrowedUpdatesOff(cell)) cell->setUpdatesEnabled(true);
        cell->setSelected(selected_ == i);
        cell->setGeometry(layout_->frameForItem(i).translated(-offset_).toAlignedRect());
        if (fresh) {
            if (delegate_) delegate_->willDisplayCell(*this, cell, i);
            cell->show();
            adoptedCells = true;
        }
    }
    if (footer_) {
        if (keepsBorrowedUpdatesOff(footer_)) footer_->setUpdatesEnabled(true);
        const QRectF f = layout_->footerFrame();
        footer_->setVisible(!f.isEmpty());
        if (!f.isEmpty()) footer_->setGeometry(f.translated(-offset_).toAlignedRect());
    }
    layingOut_ = false;
    placeIndicator(adoptedCells);
    const bool endVisible = count_ > 0 && visible_.count(count_ - 1);
    if (endVisible && !endReported_) {
        endReported_ = true;
        if (delegate_) delegate_->didReachEnd(*this);
    } else if (!endVisible) {
        endReported_ = false;
    }
}

void CollectionView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    placeIndicator(false);
}

void CollectionView::placeIndicator(bool cellsAdded) {
    const double top = minOffset().y(), most = maxOffset().y() - top;
    if (!scrollEnabled_ || most <= 0) {
        indicator_->hide();
        return;
    }
    const bool wasHidden = indicator_->isHidden();
    indicator_->follow(rect(), offset_.y() - top, most);
    // Over the cells, the ones just placed too.
    if (cellsAdded || wasHidden) indicator_->raise();
}

std::vector<CollectionViewCell*> CollectionView::visibleCells() const {
    std::vector<CollectionViewCell*> out;
    for (auto& [i, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<int> CollectionView::indexesForVisibleItems() const {
    std::vector<int> out;
    for (auto& [i, cell] : visible_) out.push_back(i);
    return out;
}

CollectionViewCell* CollectionView::cellForItem(int index) const {
    auto it = visible_.find(index);
    return it == visible_.end() ? nullptr : it->second;
}

QRectF CollectionView::frameForItem(int index) const {
    if (!layout_) return {};
    prepareIfResized();
    return layout_->frameForItem(index);
}

std::optional<int> CollectionView::indexAt(QPoint point) const {
    // The pixels the item's cell covers, so a point on a frame's far edge (in the gap after it) hits nothing.
    for (auto& [i, cell] : visible_)
        if (layout_->frameForItem(i).translated(-offset_).toAlignedRect().contains(point)) return i;
    return std::nullopt;
}

void CollectionView::selectItem(int index, bool animated, ScrollPosition position) {
    if (index < 0 || index >= count_) return;
    if (selected_ && *selected_ != index) deselectItem(*selected_);
    selected_ = index;
    if (auto* cell = cellForItem(index)) cell->setSelected(true);
    if (position != ScrollPosition::none) scrollToItem(index, position, animated);
}

void CollectionView::deselectItem(int index) {
    if (selected_ != index) return;
    selected_.reset();
    if (auto* cell = cellForItem(index)) cell->setSelected(false);
}

void CollectionView::tapItem(int index) {
    if (index < 0 || index >= count_) return;
    selectItem(index, false, ScrollPosition::none);
    if (delegate_) delegate_->didSelectItem(*this, index);
}

void CollectionView::applyOffset(QPointF offset) {
    if (offset == offset_) return;
    offset_ = offset;
    layoutCells();
    if (delegate_) delegate_->didScroll(*this);
}

void CollectionView::setContentOffset(QPointF offset, bool animated) {
    offset = clamped(offset);
    if (!animated) {
        scroll_.setValue(0);
        applyOffset(offset);
        return;
    }
    animateOffset(offset, scrollAnimationSeconds, AnimationCurve::easeInOut);
}

void CollectionView::animateOffset(QPointF to, double seconds, AnimationCurve curve) {
    scrollFrom_ = offset_;
    scrollTo_ = to;
    scroll_.setValue(0);
    scroll_.animateTo(1, seconds, curve, [this](bool finished) {
        if (!finished) return;
        applyOffset(clamped(scrollTo_));
        if (delegate_) delegate_->didEndScrolling(*this);
    });
}

void CollectionView::setContentInset(QMarginsF inset) {
    const bool atStart = offset_ == minOffset();
    contentInset_ = inset;
    prepareLayout();
    offset_ = atStart ? minOffset() : clamped(offset_);
    layoutCells();
}

void CollectionView::scrollToItem(int index, ScrollPosition position, bool animated) {
    const QRectF f = frameForItem(index);
    if (f.isNull()) return;
    QPointF o = offset_;
    if (position == ScrollPosition::centeredHorizontally) o.setX(f.center().x() - width() / 2.0);
    if (position == ScrollPosition::centeredVertically) o.setY(f.center().y() - height() / 2.0);
    setContentOffset(o, animated);
}

void CollectionView::resizeEvent(QResizeEvent*) {
    prepareLayout();
    offset_ = clamped(offset_);
    layoutCells();
}

void CollectionView::mousePressEvent(QMouseEvent* event) {
    tap_->feed(this, event);
    event->accept();
}

void CollectionView::mouseReleaseEvent(QMouseEvent* event) {
    // A tap on an item opens it; a press that became a drag ends here far outside the view (the scroll
    // input let it go), one that ended on another item or beside the view opens nothing.
    if (tap_->feed(this, event) == TapGesture::Release::none) event->ignore();
}

void CollectionView::setupTaps() {
    tap_ = new TapGesture(this);
    tap_->setPartAt([this](QPoint at) { return indexAt(at); });
    tap_->onTap([this](QWidget*, QPoint at) {
        if (auto i = indexAt(at)) tapItem(*i);
    });
}

bool CollectionView::scrollsHorizontally() const { return layout_ && layout_->scrollsHorizontally(); }

void CollectionView::setupScrollInput() {
    DesktopScrollInput::Target t;
    t.offset = [this] { return offset_; };
    t.minOffset = [this] { return minOffset(); };
    t.maxOffset = [this] { return maxOffset(); };
    t.setOffset = [this](QPointF o) {
        scroll_.setValue(0);
        applyOffset(clamped(o));
    };
    t.endDrag = [this](QPointF start, QPointF velocity) { endDrag(start, velocity); };
    t.pages = [this] { return pagingEnabled_; };
    t.wheelPage = [this](int direction) { scrollByPage(direction); };
    t.enabled = [this] { return scrollEnabled_; };
    t.horizontalOnly = [this] { return scrollsHorizontally(); };
    t.stop = [this] { scroll_.setValue(0); };
    scrollInput_ = new DesktopScrollInput(this, std::move(t));
}

double CollectionView::pageLength() const { return scrollsHorizontally() ? width() : height(); }

void CollectionView::scrollByPage(int direction) {
    const double page = pageLength();
    if (page <= 0) return;
    const bool horizontal = scrollsHorizontally();
    // From the page an animation is heading to, so quick steps add up.
    const QPointF from = scroll_.isAnimating() ? scrollTo_ : offset_;
    QPointF o = from;
    (horizontal ? o.rx() : o.ry()) = (std::round((horizontal ? from.x() : from.y()) / page) + direction) * page;
    setContentOffset(o, true);
}

void CollectionView::endDrag(QPointF start, QPointF velocity) {
    const bool horizontal = scrollsHorizontally();
    if (pagingEnabled_) {
        const double page = pageLength();
        if (page > 0) {
            const double from = horizontal ? start.x() : start.y();
            const double now = horizontal ? offset_.x() : offset_.y();
            const double speed = horizontal ? velocity.x() : velocity.y();
            double target = std::round(from / page) * page;
            if (now - from > page * 0.2 || speed > kFlickSpeed) target += page;
            if (from - now > page * 0.2 || speed < -kFlickSpeed) target -= page;
            QPointF o = offset_;
            (horizontal ? o.rx() : o.ry()) = target;
            setContentOffset(o, true);
            return;
        }
    }
    const double speed = horizontal ? velocity.x() : velocity.y();
    if (std::abs(speed) > kFlickSpeed) {
        // A flick glides on and slows down, as a finger's would.
        QPointF o = offset_;
        (horizontal ? o.rx() : o.ry()) += speed * kGlideSeconds / 2;
        o = clamped(o);
        if (o != offset_) {
            animateOffset(o, kGlideSeconds, AnimationCurve::easeOut);
            return;
        }
    }
    if (delegate_) delegate_->didEndScrolling(*this);
}

}  // namespace vireloom
