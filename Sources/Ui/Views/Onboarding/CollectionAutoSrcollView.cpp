/*
 * Draws one turned, endlessly long column of onboarding covers that a timer moves. The constructor
 * sets a CoverStripLayout and turns off scrolling and mouse input, so only the timer moves the
 * list; it then turns the whole view through a RotationEffect. startTimer runs a repeating
 * main-thread timer that calls step with +2 or -2 points. didScroll and placeAtIndex redraw the
 * effect after each offset change. Cells repeat the cover list by taking the item number modulo
 * the list's length.
 */
#include "CollectionAutoSrcollView.h"

#include <QPointer>

#include "AppValues.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/RotationEffect.h"
#include "Platform/Console.h"
#include "Rx/RepeatingTimer.h"
#include "Views/Onboarding/CoverStripLayout.h"
#include "Views/Onboarding/OnboardingThumbCell.h"

namespace vireloom {

namespace {
const QString kThumbCell = "OnboardingThumbCell";
}  // namespace

CollectionAutoSrcollView::CollectionAutoSrcollView(QWidget* parent)
    : QWidget(parent), thumbList_(onboardingCoverTable()) {
    // Long screens get larger covers; the layout keeps 10 points between covers.
    const QSizeF cover = AppValues::isLongScreen() ? QSizeF(133, 179) : QSizeF(120, 150);
    thumbCollectionView_ = new CollectionView(std::make_shared<CoverStripLayout>(cover, 10), this);
    thumbCollectionView_->registerCell<OnboardingThumbCell>(kThumbCell);
    thumbCollectionView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    thumbCollectionView_->setScrollEnabled(false);
    thumbCollectionView_->setDataSource(this);
    thumbCollectionView_->setDelegate(this);
    Anchors(thumbCollectionView_).left(leftOf(this), 4);
    Anchors(thumbCollectionView_).right(rightOf(this), -4);
    Anchors(thumbCollectionView_).bottom(bottomOf(this), -4);
    Anchors(thumbCollectionView_).top(topOf(this));
    Anchors(thumbCollectionView_).width(128);
    // The whole strip is drawn turned (its list fills it but for a 4-point margin).
    setGraphicsEffect(new RotationEffect(turnRadians, this));
    thumbCollectionView_->reloadData();
}

CollectionAutoSrcollView::~CollectionAutoSrcollView() {
    // The timer goes first so no tick runs during teardown. The collection view, which outlives
    // this body as a child widget, then stops calling back into this object.
    timer_.dispose();
    thumbCollectionView_->setDataSource(nullptr);
    thumbCollectionView_->setDelegate(nullptr);
}

void CollectionAutoSrcollView::didScroll(CollectionView&) {
    if (auto* effect = graphicsEffect()) effect->update();
}

int CollectionAutoSrcollView::numberOfItems(CollectionView&) { return itemCount; }

CollectionViewCell* CollectionAutoSrcollView::cellForItem(CollectionView& view, int item) {
    auto* cell = view.dequeueReusableCell<OnboardingThumbCell>(kThumbCell, item);
    // Item numbers wrap over the cover list: with thirteen covers, item 10000 shows cover 3, since
    // 10000 = 13 × 769 + 3.
    cell->configureThumbCell(thumbList_[static_cast<size_t>(item) % thumbList_.size()]);
    return cell;
}

void CollectionAutoSrcollView::step(double dy) {
    const QPointF at = thumbCollectionView_->contentOffset();
    // x stays at 0 and the move is not animated; 2 points every 0.04 s is 50 points a second.
    thumbCollectionView_->setContentOffset(QPointF(0, at.y() + dy), false);
}

void CollectionAutoSrcollView::scrollCollectionView() { step(2); }
void CollectionAutoSrcollView::scrollReverseCollectionView() { step(-2); }

void CollectionAutoSrcollView::startTimer(bool reverse) {
    // Dropping the previous timer first keeps one timer per strip, even when the direction
    // changes.
    timer_.dispose();
    running_ = true;
    QPointer<CollectionAutoSrcollView> self(this);
    timer_ = RepeatingTimer::scheduleOnMain(stepInterval, [self, reverse] {
        if (!self) return;
        if (reverse) self->scrollReverseCollectionView();
        else self->scrollCollectionView();
    });
}

void CollectionAutoSrcollView::stopScroll() {
    Console::log("===> stop scroll ob");
    timer_.dispose();
    running_ = false;
}

void CollectionAutoSrcollView::placeAtIndex() {
    thumbCollectionView_->scrollToItem(index, ScrollPosition::centeredVertically, false);
    // scrollToItem moves without animation, so the turned picture is redrawn by hand afterwards.
    if (auto* effect = graphicsEffect()) effect->update();
}

}  // namespace vireloom
