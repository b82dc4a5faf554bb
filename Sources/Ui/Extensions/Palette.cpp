/*
 * Defines each named colour as a function that returns a reference to a static QColor. The colour
 * is built on the function's first call, so callers can hold the reference for the life of the
 * process.
 */
#include "Palette.h"

namespace vireloom {

#define VIRELOOM_COLOR(name, rgb)          \
    const QColor& name() {                 \
        static const QColor value(rgb);    \
        return value;                      \
    }

// colorCream and colorPaper hold the same value but are separate objects.
VIRELOOM_COLOR(colorCream, 0xFCF9ED)
VIRELOOM_COLOR(colorLightGray, 0xEEEEEE)
VIRELOOM_COLOR(colorDimGray, 0x5B5B5B)
VIRELOOM_COLOR(colorTextGray, 0x525252)
VIRELOOM_COLOR(colorNearBlack, 0x212122)
VIRELOOM_COLOR(colorOffWhite, 0xFDFDFB)
VIRELOOM_COLOR(colorInk, 0x111111)
VIRELOOM_COLOR(colorSilver, 0xB5B4B4)
VIRELOOM_COLOR(colorSand, 0xF2E8D5)
VIRELOOM_COLOR(colorCharcoal, 0x363636)
VIRELOOM_COLOR(colorPaper, 0xFCF9ED)
VIRELOOM_COLOR(colorOldPaper, 0xE9DFC8)
VIRELOOM_COLOR(colorLinen, 0xF5EEDF)
VIRELOOM_COLOR(colorParchment, 0xE2D7C0)
VIRELOOM_COLOR(colorGraphite, 0x434242)
VIRELOOM_COLOR(colorSlate, 0x3C3C43)
VIRELOOM_COLOR(colorCoral, 0xF37580)
VIRELOOM_COLOR(colorBone, 0xF0ECE5)
VIRELOOM_COLOR(colorAsh, 0xB3B3B3)

#undef VIRELOOM_COLOR

QColor withAlpha(const QColor& color, double alpha) {
    // It works on a copy, so the shared colour keeps its own alpha.
    QColor c = color;
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

}  // namespace vireloom
