#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "Framework/AnimatedValue.h"

namespace vireloom {

enum class LayoutAttribute { left, right, top, bottom, centerX, centerY, width, height };

// One side of a relation: an attribute of a view (the view's parent or any view in the same window).
struct LayoutAnchor {
    QWidget* view = nullptr;
    LayoutAttribute attribute = LayoutAttribute::left;
};

// view.attribute = anchor × multiplier + constant (or = constant when there is no anchor).
// The constant is an AnimatedValue, so changing or animating it moves the view; the layout of the
// view's parent runs again with every new value.
class LayoutConstraint {
public:
    LayoutConstraint(QWidget* view, LayoutAttribute attribute, std::optional<LayoutAnchor> anchor, double multiplier,
                     double constant);

    QWidget* view() const { return view_; }
    LayoutAttribute attribute() const { return attribute_; }
    const std::optional<LayoutAnchor>& anchor() const { return anchor_; }
    QWidget* anchorView() const { return anchorView_; }
    double multiplier() const { return multiplier_; }

    double constant() const { return constant_.value(); }
    void setConstant(double value) { constant_.setValue(value); }
    void animateConstant(double target, double seconds, AnimationCurve curve = AnimationCurve::easeInOut,
                         std::function<void(bool)> completion = {}, double delay = 0) {
        constant_.animateTo(target, seconds, curve, std::move(completion), delay);
    }
    AnimatedValue& constantValue() { return constant_; }

    bool isActive() const { return active_; }
    void setActive(bool active);

private:
    void relayout();

    QPointer<QWidget> view_;
    LayoutAttribute attribute_;
    std::optional<LayoutAnchor> anchor_;
    QPointer<QWidget> anchorView_;
    double multiplier_;
    AnimatedValue constant_;
    bool active_ = true;
};

using ConstraintPtr = std::shared_ptr<LayoutConstraint>;

}  // namespace vireloom
