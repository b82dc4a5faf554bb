#pragma once
class QColor;
class QWidget;

namespace vireloom {

// A view's alpha, drawn through an opacity effect (1 removes it).
void setViewAlpha(QWidget* view, double alpha);
double viewAlpha(const QWidget* view);
// Fills a screen's or sheet's root view with `color`.
void paintViewBackground(QWidget* view, const QColor& color);

}  // namespace vireloom
