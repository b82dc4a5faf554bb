#include "AppFonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>
#include <map>

#include "Platform/ScreenMetrics.h"

namespace vireloom {

namespace {

struct Face {
    QString family;
    QString style;
};

// The named faces are not ours to ship; openly licensed faces with the same roles stand in.
// Charis has no Light face, so the Light name takes its Regular.
const std::map<QString, Face>& standIns() {
    static const std::map<QString, Face> faces{
        {"Bookerly-Regular", {"Charis SIL", "Regular"}},
        {"Bookerly-Bold", {"Charis SIL", "Bold"}},
        {"Bookerly-Italic", {"Charis SIL", "Italic"}},
        {"Bookerly-Light", {"Charis SIL", "Regular"}},
        {"TimesNewRomanPSMT", {"Liberation Serif", "Regular"}},
        {"TimesNewRomanPS-BoldMT", {"Liberation Serif", "Bold"}},
        {"TimesNewRomanPS-ItalicMT", {"Liberation Serif", "Italic"}},
    };
    return faces;
}

const Face* installedFace(const QString& faceName) {
    auto it = standIns().find(faceName);
    if (it == standIns().end()) return nullptr;
    const Face& face = it->second;
    if (!QFontDatabase::styles(face.family).contains(face.style)) return nullptr;
    return &face;
}

// At least 1 so setPixelSize always gets a positive size: 0.4 gives 1, 12.5 gives 13.
int roundedPixels(double pixelSize) { return std::max(1, static_cast<int>(std::lround(pixelSize))); }

}  // namespace

QString appFontFaceName(FontStyle style) {
    switch (style) {
        case FontStyle::Regular: return "Bookerly-Regular";
        case FontStyle::Bold: return "Bookerly-Bold";
        case FontStyle::Italic: return "Bookerly-Italic";
        case FontStyle::Light: return "Bookerly-Light";
    }
    // Reached only for a value outside the enum's named cases.
    return "Bookerly-Regular";
}

QString timesNewRomanFaceName(FontStyle style) {
    switch (style) {
        case FontStyle::Regular: return "TimesNewRomanPSMT";
        case FontStyle::Bold: return "TimesNewRomanPS-BoldMT";
        // There is no Light Times face in the table, so Light shares the Italic name.
        case FontStyle::Italic:
        case FontStyle::Light: return "TimesNewRomanPS-ItalicMT";
    }
    return "TimesNewRomanPSMT";
}

// E.g. size 16 at scale 2 gives 32 pixels.
double scaledFontSize(int size) { return static_cast<double>(size) * ScreenMetrics::scale(); }

bool isFaceAvailable(const QString& faceName) { return installedFace(faceName) != nullptr; }

QFont fontForFace(const QString& faceName, double pixelSize) {
    QFont font;
    if (const Face* face = installedFace(faceName)) {
        // The 12 is only the size asked for when fetching; setPixelSize below replaces it.
        font = QFontDatabase::font(face->family, face->style, 12);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    }
    font.setPixelSize(roundedPixels(pixelSize));
    return font;
}

QFont systemSansFont(double pixelSize, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QStringList installed = QFontDatabase::families();
    // Qt's own defaults ("Sans Serif") are no choice of the desktop: fontconfig may map them to any face.
    static const QStringList generic{"", "sans serif", "sans", "sans-serif", "serif", "system-ui"};
    // The desktop's font counts as chosen only when its family is not a generic alias and is
    // installed.
    const bool named = !generic.contains(font.family(), Qt::CaseInsensitive) &&
                       installed.contains(font.family(), Qt::CaseInsensitive);
    // Our own faces are serif stand-ins; they are never the system's sans face.
    bool ours = false;
    for (const auto& entry : standIns())
        ours = ours || font.family().compare(entry.second.family, Qt::CaseInsensitive) == 0;
    if (!named || ours) {
        // Without Liberation Sans, an empty family with the SansSerif hint leaves the choice of a
        // sans face to font matching.
        font = QFont(installed.contains("Liberation Sans") ? QString("Liberation Sans") : QString());
        font.setStyleHint(QFont::SansSerif);
    }
    font.setBold(bold);
    font.setPixelSize(roundedPixels(pixelSize));
    return font;
}

QFont appFont(int size, FontStyle style) { return fontForFace(appFontFaceName(style), scaledFontSize(size)); }

QFont timesNewRomanFont(int size, FontStyle style) {
    return fontForFace(timesNewRomanFaceName(style), scaledFontSize(size));
}

}  // namespace vireloom
