#pragma once

class QColor;
class QWidget;

namespace vireloom {

// Fills the view's whole rectangle with `color` (its palette's window colour) under its children.
void fillBackground(QWidget* view, const QColor& color);

}  // namespace vireloom
