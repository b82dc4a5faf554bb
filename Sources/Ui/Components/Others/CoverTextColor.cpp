/*
 * Picks a text colour for type over a book cover by comparing contrast. Each cover is reduced to
 * the range of relative luminance of its opaque pixels. That range comes from a built-in table for
 * bundled covers, from a process-wide cache, or from measuring the image scaled to 60 × 90.
 * textColorOver scores the light colour and near-black ink against the cover pixel nearest to each
 * in luminance. It keeps whichever scores higher.
 */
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
// The bundled covers, measured by coverLuminance (the test of this table prints a new one when a cover
// changes).
const std::map<QString, CoverLuminance>& bundledCovers() {
    static const std::map<QString, CoverLuminance> table = {
        {"book_sample_1", {0.041436418428179654, 0.11849626104383205}},
        {"book_sample_2", {0.1155005213636245, 0.13037865047420974}},
        {"book_sample_3", {0.37511894044489391, 0.84434861067434808}},
        {"book_sample_4", {0.39898155951802394, 0.86500862257592237}},
        {"book_sample_5", {0.042493803645075164, 0.10922848838674935}},
        {"book_sample_6", {0.50838454128143529, 0.81394568284348023}},
        {"book_sample_7", {0.35758581369412784, 0.80302440356751492}},
        {"book_sample_8", {0.022618376428101321, 0.050882333703280429}},
        {"book_sample_9", {0.35709043409634311, 0.86154462857036984}},
        {"book_sample_10", {0.0074990323763054999, 0.10818935583325444}},
        {"book_sample_11", {0.35746925862006329, 0.90531653453395788}},
        {"book_sample_12", {0.088420341405062261, 0.10478012172061661}},
        {"book_sample_13", {0.034955367917834962, 0.081831486145871823}},
    };
    return table;
}

std::optional<CoverLuminance> coverRange(const QString& name) {
    if (auto known = bundledCoverLuminance(name)) return known;
    // Caches misses too: a name with no image stores nullopt and is not looked up again.
    static std::map<QString, std::optional<CoverLuminance>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::optional<CoverLuminance> range;
    if (auto image = AppImage::named(name)) range = coverLuminance(*image);
    cache[name] = range;
    return range;
}

QColor textColorOver(const std::optional<CoverLuminance>& range, const QColor& light) {
    if (!range) return light;
    const auto worst = [&](const QColor& text) {
        const double l = relativeLuminance(text);
        // The cover pixel closest in luminance to the text is the weakest spot.
        const double nearest = std::clamp(l, range->darkest, range->lightest);
        // Example: light text of luminance 1.0 over a cover ranging 0.05 to 0.15 meets 0.15,
        // giving 1.05 / 0.20 = 5.25. Ink of, say, luminance 0.01 meets 0.05, giving 0.10 / 0.06 ≈
        // 1.67, so light wins.
        return (std::max(l, nearest) + 0.05) / (std::min(l, nearest) + 0.05);
    };
    const QColor ink = colorNearBlack();
    // Ties go to the light colour.
    return worst(light) >= worst(ink) ? light : ink;
}
}  // namespace

QColor coverTextColor(const QString& coverName, const QColor& light) {
    return textColorOver(coverRange(coverName), light);
}

QColor coverTextColor(const AppImage& cover, const QColor& light) { return textColorOver(coverLuminance(cover), light); }

std::optional<CoverLuminance> bundledCoverLuminance(const QString& coverName) {
    const auto& table = bundledCovers();
    if (auto known = table.find(coverName); known != table.end()) return known->second;
    return std::nullopt;
}

std::optional<CoverLuminance> coverLuminance(const AppImage& cover) {
    const QImage pixels = cover.toImage(QSize(60, 90)).convertToFormat(QImage::Format_ARGB32);
    CoverLuminance r;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor c = QColor::fromRgba(pixels.pixel(x, y));
            // Pixels under half opacity do not count toward the range.
            if (c.alpha() < 128) continue;
            const double l = relativeLuminance(c);
            r.darkest = std::min(r.darkest, l);
            r.lightest = std::max(r.lightest, l);
        }
    // Because the range starts at darkest 1 and lightest 0, it stays inverted only when no pixel
    // was opaque enough.
    if (r.darkest > r.lightest) return std::nullopt;
    return r;
}

}  // namespace vireloom
