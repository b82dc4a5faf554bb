/*
 * Holds one constraint's terms and asks the engine of the view's parent to lay out again whenever
 * the constant changes or the constraint is switched on or off.
 */
#include "LayoutConstraint.h"

#include "Framework/ConstraintEngine.h"

namespace vireloom {

LayoutConstraint::LayoutConstraint(QWidget* view, LayoutAttribute attribute, std::optional<LayoutAnchor> anchor,
                                   double multiplier, double constant)
    : view_(view),
      attribute_(attribute),
      anchor_(anchor),
      anchorView_(anchor ? anchor->view : nullptr),
      multiplier_(multiplier),
      constant_(constant) {
    constant_.onChange([this](double) { relayout(); });
}

void LayoutConstraint::setActive(bool active) {
    // Setting the same state again skips the layout pass.
    if (active_ == active) return;
    active_ = active;
    relayout();
}

void LayoutConstraint::relayout() {
    if (view_) {
        if (auto* e = ConstraintEngine::of(view_->parentWidget(), false)) e->layout();
    }
}

}  // namespace vireloom
