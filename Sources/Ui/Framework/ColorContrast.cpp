/*
 * Turns colours into linear-light luminance and compares two of them as a ratio of the lighter to
 * the darker.
 */
#include "ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace vireloom {

namespace {
double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
}  // namespace

double relativeLuminance(const QColor& color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Taking max and min makes argument order irrelevant; white against black gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace vireloom
