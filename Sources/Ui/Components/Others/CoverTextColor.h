#pragma once
#include <QColor>
#include <QString>
#include <optional>

#include "Framework/ColorContrast.h"

namespace vireloom {

class AppImage;

// The colour of a title or author printed over a cover: `light` (the screen's own light text) on a
// dark cover, ink on a light one, whichever keeps the larger contrast against the cover's pixels.
// The bundled covers' pixels are known ahead (a table made with coverLuminance, which a test holds to
// the images); any other name is measured once, on first use. An unknown name keeps `light`.
QColor coverTextColor(const QString& coverName, const QColor& light);
// The same choice over a cover image, measured each time.
QColor coverTextColor(const AppImage& cover, const QColor& light);

// The darkest and the lightest relative luminance among a cover's opaque pixels (drawn at 60 × 90);
// none when it has no opaque pixel.
struct CoverLuminance {
    double darkest = 1;
    double lightest = 0;
};
std::optional<CoverLuminance> coverLuminance(const AppImage& cover);
// A bundled cover's, from the table made ahead; none for any other name.
std::optional<CoverLuminance> bundledCoverLuminance(const QString& coverName);

}  // namespace vireloom
