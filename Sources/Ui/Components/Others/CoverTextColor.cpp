#include "CoverTextColor.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"

namespace vireloom {

namespace {
double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The darkest and the lightest luminance found on the cover.
struct Range {
    double darkest = 1;
    double lightest = 0;
};

std::optional<Range> measuredRange(const AppImage& image) {
    const QImage pixels = image.toImage(QSize(60, 90)).convertToFormat(QImage::Format_ARGB32);
    Range r;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor c = QColor::fromRgba(pixels.pixel(x, y));
            if (c.alpha() < 128) continue;
            const double l = relativeLuminance(c);
            r.darkest = std::min(r.darkest, l);
            r.lightest = std::max(r.lightest, l);
        }
    if (r.darkest > r.lightest) return std::nullopt;
    return r;
}

std::optional<Range> coverRange(const QString& name) {
    static std::map<QString, std::optional<Range>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::optional<Range> range;
    if (auto image = AppImage::named(name)) range = measuredRange(*image);
    cache[name] = range;
    return range;
}

QColor textColorOver(const std::optional<Range>& range, const QColor& light) {
    if (!range) return light;
    const auto worst = [&](const QColor& text) {
        const double l = relativeLuminance(text);
        // The cover pixel closest in luminance to the text is the weakest spot.
        const double nearest = std::clamp(l, range->darkest, range->lightest);
        return (std::max(l, nearest) + 0.05) / (std::min(l, nearest) + 0.05);
    };
    const QColor ink = colorNearBlack();
    return worst(light) >= worst(ink) ? light : ink;
}
}  // namespace

double relativeLuminance(const QColor& color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor coverTextColor(const QString& coverName, const QColor& light) {
    return textColorOver(coverRange(coverName), light);
}

QColor coverTextColor(const AppImage& cover, const QColor& light) { return textColorOver(measuredRange(cover), light); }

}  // namespace vireloom
