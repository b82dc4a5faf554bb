/*
 * Lays out four fixed-width cover strips side by side, leftward from the cell's right edge. Their
 * scrolling restarts one second after each resize, and the owner can stop them all.
 */
#include "OnboardingV1SecondCell.h"

#include <QPointer>

#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Rx/SharedSchedulers.h"
#include "ViewModels/OnboardingViewModel.h"
#include "Views/Onboarding/CollectionAutoSrcollView.h"

namespace vireloom {

namespace {
constexpr double kStripWidth = 136;
}  // namespace

OnboardingV1SecondCell::OnboardingV1SecondCell(QWidget* parent)
    : CollectionViewCell(parent), viewModel_(OnboardingViewModel::shared()) {
    for (auto& strip : strips_) strip = new CollectionAutoSrcollView(this);
    // Anchored on the right; the row overhangs both sides of the page.
    const double tops[4] = {-50, -50, -100, -100};
    for (int i = 0; i < 4; ++i) {
        Anchors(strips_[i]).top(topOf(this), tops[i]);
        Anchors(strips_[i]).bottom(bottomOf(this));
        Anchors(strips_[i]).width(kStripWidth);
    }
    Anchors(strips_[3]).right(rightOf(this), 50);
    Anchors(strips_[2]).right(leftOf(strips_[3]), -8);
    Anchors(strips_[1]).right(leftOf(strips_[2]), -15);
    Anchors(strips_[0]).right(leftOf(strips_[1]), -8);
}

OnboardingV1SecondCell::~OnboardingV1SecondCell() { delayedStart_.dispose(); }

void OnboardingV1SecondCell::resizeEvent(QResizeEvent* event) {
    CollectionViewCell::resizeEvent(event);
    // The strips take their new frames first, so that "centred" means centred in them.
    layoutIfNeeded(this);
    for (auto* strip : strips_) layoutIfNeeded(strip);
    strips_[1]->placeAtIndex();
    strips_[3]->placeAtIndex();
    // The delayed start holds a guarded pointer, so a cell that is destroyed within that second
    // does nothing. Each resize assigns a new pending start to delayedStart_, which the destructor
    // disposes.
    QPointer<OnboardingV1SecondCell> self(this);
    delayedStart_ = sharedSchedulers().main->scheduleAfter(1.0, [self] {
        if (self) self->startAutoScroll();
    });
}

void OnboardingV1SecondCell::startAutoScroll() {
    // Odd indices, the second and fourth strips, pass true; the first and third pass false.
    for (int i = 0; i < 4; ++i) strips_[i]->startTimer(i % 2 == 1);
}

void OnboardingV1SecondCell::stopAllStrips() {
    for (auto* strip : strips_) strip->stopScroll();
}

}  // namespace vireloom
