#pragma once
#include <QColor>

namespace vireloom {

// The app's named colours, each made once and shared for the life of the process.
const QColor& colorCream();
const QColor& colorLightGray();
const QColor& colorDimGray();
const QColor& colorTextGray();
const QColor& colorNearBlack();
const QColor& colorOffWhite();
const QColor& colorInk();
const QColor& colorSilver();
const QColor& colorSand();
const QColor& colorCharcoal();
const QColor& colorPaper();
const QColor& colorOldPaper();
const QColor& colorLinen();
const QColor& colorParchment();
const QColor& colorGraphite();
const QColor& colorSlate();
const QColor& colorCoral();
const QColor& colorBone();
const QColor& colorAsh();

// `color` with the given alpha (0..1).
QColor withAlpha(const QColor& color, double alpha);

}  // namespace vireloom
