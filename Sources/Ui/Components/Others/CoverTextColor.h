#pragma once
#include <QColor>
#include <QString>

namespace vireloom {

class AppImage;

// The colour of a title or author printed over a cover: `light` (the screen's own light text) on a
// dark cover, ink on a light one, whichever keeps the larger contrast against the cover's pixels.
// Measured once per cover name; an unknown name keeps `light`.
QColor coverTextColor(const QString& coverName, const QColor& light);
// The same choice over a cover image, measured each time.
QColor coverTextColor(const AppImage& cover, const QColor& light);

// WCAG relative luminance (0 black .. 1 white) and the contrast ratio of two colours (1 .. 21).
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace vireloom
