#pragma once
#include <QMarginsF>
#include <vector>

#include "Framework/LayoutHelpers.h"

namespace vireloom {

// Places constraints on one view (which must already have its parent):
//   Anchors(card).left(leftOf(popup), scaled(26));
//   Anchors(card).right(rightOf(popup), -scaled(26));
//   Anchors(button).top(bottomOf(message), scaled(20));
//   Anchors(button).width(widthOf(card), 0.423);
// Each relation reads view.attribute = anchor × multiplier + constant; right and bottom insets are
// negative constants, as the edge shorthands below take positive insets.
class Anchors {
public:
    explicit Anchors(QWidget* view) : view_(view) {}

    ConstraintPtr left(LayoutAnchor to, double constant = 0);
    ConstraintPtr right(LayoutAnchor to, double constant = 0);
    ConstraintPtr top(LayoutAnchor to, double constant = 0);
    ConstraintPtr bottom(LayoutAnchor to, double constant = 0);
    ConstraintPtr centerX(LayoutAnchor to, double constant = 0);
    ConstraintPtr centerY(LayoutAnchor to, double constant = 0);
    ConstraintPtr width(double constant);
    ConstraintPtr height(double constant);
    ConstraintPtr width(LayoutAnchor to, double multiplier = 1, double constant = 0);
    ConstraintPtr height(LayoutAnchor to, double multiplier = 1, double constant = 0);

    // All four edges on `to`, `inset` inside (left, right, top, bottom in that order).
    std::vector<ConstraintPtr> edges(QWidget* to, double inset = 0);
    std::vector<ConstraintPtr> edges(QWidget* to, const QMarginsF& insets);
    // Left and right on `to`, `inset` inside.
    std::vector<ConstraintPtr> horizontalEdges(QWidget* to, double inset = 0);
    // Centred on `to`, moved by (dx, dy).
    std::vector<ConstraintPtr> center(QWidget* to, double dx = 0, double dy = 0);
    std::vector<ConstraintPtr> size(double width, double height);

private:
    ConstraintPtr make(LayoutAttribute attribute, std::optional<LayoutAnchor> to, double multiplier, double constant);
    QWidget* view_;
};

}  // namespace vireloom
