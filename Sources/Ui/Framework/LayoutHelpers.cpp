/*
 * Scales design values to the screen and reaches a view's constraints through its parent's
 * constraint engine, doing nothing, or giving nothing back, where none is found.
 */
#include "LayoutHelpers.h"

#include <QWidget>
#include <cmath>

#include "Framework/ConstraintEngine.h"
#include "Platform/ScreenMetrics.h"

namespace vireloom {

double scaled(double designValue) { return designValue * ScreenMetrics::scale(); }

// Example: at scale 1.5, a design value of 13 gives 19.5, rounded to 20.
int scaledPx(double designValue) { return static_cast<int>(std::lround(scaled(designValue))); }

void layoutIfNeeded(QWidget* parent) {
    if (auto* e = ConstraintEngine::of(parent, false)) e->layout();
}

std::vector<ConstraintPtr> constraintsOf(QWidget* view) {
    auto* e = view ? ConstraintEngine::of(view->parentWidget(), false) : nullptr;
    return e ? e->constraintsOf(view) : std::vector<ConstraintPtr>{};
}

void removeConstraints(QWidget* view) {
    if (auto* e = view ? ConstraintEngine::of(view->parentWidget(), false) : nullptr) e->remove(view);
}

}  // namespace vireloom
