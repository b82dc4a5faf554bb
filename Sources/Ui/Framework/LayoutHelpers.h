#pragma once
#include <vector>

#include "Framework/LayoutConstraint.h"

class QWidget;

namespace vireloom {

// Anchors of a view for constraints: leftOf(title), bottomOf(header), widthOf(card), ...
inline LayoutAnchor leftOf(QWidget* v) { return {v, LayoutAttribute::left}; }
inline LayoutAnchor rightOf(QWidget* v) { return {v, LayoutAttribute::right}; }
inline LayoutAnchor topOf(QWidget* v) { return {v, LayoutAttribute::top}; }
inline LayoutAnchor bottomOf(QWidget* v) { return {v, LayoutAttribute::bottom}; }
inline LayoutAnchor centerXOf(QWidget* v) { return {v, LayoutAttribute::centerX}; }
inline LayoutAnchor centerYOf(QWidget* v) { return {v, LayoutAttribute::centerY}; }
inline LayoutAnchor widthOf(QWidget* v) { return {v, LayoutAttribute::width}; }
inline LayoutAnchor heightOf(QWidget* v) { return {v, LayoutAttribute::height}; }

// A design size for the 393-wide screen, scaled to the current screen width.
double scaled(double designValue);
// The same, rounded to whole pixels (halves away from zero), for geometry and icon sizes.
int scaledPx(double designValue);

// Lays out the constrained children of `parent` now (after a child's content changed its size).
void layoutIfNeeded(QWidget* parent);
// The constraints placed on `view` (through its parent).
std::vector<ConstraintPtr> constraintsOf(QWidget* view);
// Drops every constraint placed on `view`.
void removeConstraints(QWidget* view);

}  // namespace vireloom
