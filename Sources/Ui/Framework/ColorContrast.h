#pragma once
#include <QColor>

namespace vireloom {

// WCAG relative luminance (0 black .. 1 white) and the contrast ratio of two colours (1 .. 21).
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace vireloom
