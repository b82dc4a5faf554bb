#pragma once
class QWidget;

namespace vireloom {

// A view's alpha, drawn through an opacity effect (1 removes it).
void setViewAlpha(QWidget* view, double alpha);
double viewAlpha(const QWidget* view);

}  // namespace vireloom
