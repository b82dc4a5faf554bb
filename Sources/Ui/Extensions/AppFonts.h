#pragma once
#include <QFont>
#include <QString>

namespace vireloom {

enum class FontStyle { Regular = 0, Bold = 1, Italic = 2, Light = 3 };

// Interface text: the Bookerly face of `style` at size × s design pixels (s = screen width / 393).
QFont appFont(int size, FontStyle style);
// The reader's Times New Roman option, same sizing.
QFont timesNewRomanFont(int size, FontStyle style);

// The face names the two functions ask for ("Bookerly-Bold", "TimesNewRomanPS-ItalicMT").
QString appFontFaceName(FontStyle style);
QString timesNewRomanFaceName(FontStyle style);
// The exact pixel size the functions use before Qt rounds it: size × s.
double scaledFontSize(int size);
// A face by name at a pixel size (rounded by Qt): the installed stand-in of a known face, else the
// system font.
QFont fontForFace(const QString& faceName, double pixelSize);
// Whether `fontForFace` finds an installed face for the name.
bool isFaceAvailable(const QString& faceName);
// The platform's system font (the desktop's general font), in a sans face: where the desktop names
// none (Qt's generic default), or names one that is not installed, the installed Liberation Sans
// stands in.
QFont systemSansFont(double pixelSize, bool bold = false);

}  // namespace vireloom
