/*
 * Turns each shorthand into one LayoutConstraint on view_ of the form view.attribute = anchor ×
 * multiplier + constant, and registers it with the ConstraintEngine that ConstraintEngine::of
 * returns for the view's parent. The group helpers chain these single calls and return their
 * constraints in call order. For example, edges(to, 8) gives left = leftOf(to) + 8, right =
 * rightOf(to) − 8, top = topOf(to) + 8 and bottom = bottomOf(to) − 8.
 */
#include "Anchors.h"

#include <QWidget>
#include <QtGlobal>

#include "Framework/ConstraintEngine.h"

namespace vireloom {

ConstraintPtr Anchors::make(LayoutAttribute attribute, std::optional<LayoutAnchor> to, double multiplier, double constant) {
    auto c = std::make_shared<LayoutConstraint>(view_, attribute, to, multiplier, constant);
    // When no engine is found for the parent, the constraint is still built and returned but not
    // added, and a warning is logged.
    if (auto* engine = ConstraintEngine::of(view_ ? view_->parentWidget() : nullptr))
        engine->add(c);
    else
        qWarning("Anchors: add the view to its parent before constraining it");
    return c;
}

ConstraintPtr Anchors::left(LayoutAnchor to, double c) { return make(LayoutAttribute::left, to, 1, c); }
ConstraintPtr Anchors::right(LayoutAnchor to, double c) { return make(LayoutAttribute::right, to, 1, c); }
ConstraintPtr Anchors::top(LayoutAnchor to, double c) { return make(LayoutAttribute::top, to, 1, c); }
ConstraintPtr Anchors::bottom(LayoutAnchor to, double c) { return make(LayoutAttribute::bottom, to, 1, c); }
ConstraintPtr Anchors::centerX(LayoutAnchor to, double c) { return make(LayoutAttribute::centerX, to, 1, c); }
ConstraintPtr Anchors::centerY(LayoutAnchor to, double c) { return make(LayoutAttribute::centerY, to, 1, c); }
// With no anchor, the width or height is just the constant: width(270) fixes 270.
ConstraintPtr Anchors::width(double c) { return make(LayoutAttribute::width, std::nullopt, 1, c); }
ConstraintPtr Anchors::height(double c) { return make(LayoutAttribute::height, std::nullopt, 1, c); }
ConstraintPtr Anchors::width(LayoutAnchor to, double m, double c) { return make(LayoutAttribute::width, to, m, c); }
ConstraintPtr Anchors::height(LayoutAnchor to, double m, double c) { return make(LayoutAttribute::height, to, m, c); }

// A single inset becomes equal margins on all four sides.
std::vector<ConstraintPtr> Anchors::edges(QWidget* to, double inset) { return edges(to, QMarginsF(inset, inset, inset, inset)); }

std::vector<ConstraintPtr> Anchors::edges(QWidget* to, const QMarginsF& m) {
    // Right and bottom take negated insets, so a positive margin always moves inward.
    return {left(leftOf(to), m.left()), right(rightOf(to), -m.right()), top(topOf(to), m.top()),
            bottom(bottomOf(to), -m.bottom())};
}

std::vector<ConstraintPtr> Anchors::horizontalEdges(QWidget* to, double inset) {
    return {left(leftOf(to), inset), right(rightOf(to), -inset)};
}

// With dx and dy at zero the centres coincide; dx = 10 puts the view 10 right of centre.
std::vector<ConstraintPtr> Anchors::center(QWidget* to, double dx, double dy) {
    return {centerX(centerXOf(to), dx), centerY(centerYOf(to), dy)};
}

std::vector<ConstraintPtr> Anchors::size(double w, double h) { return {width(w), height(h)}; }

}  // namespace vireloom
