#pragma once
#include "Extensions/AppFonts.h"

class QLabel;

namespace vireloom {

// Sets the app font of `size` and `style` on a wrapping label, made smaller (down to half) until its
// longest word fits `width` and, when `shrinks`, until the text takes at most `lines` lines of `width`. The label is made as tall
// as the lines it shows, at most `lines`, so a longer text is cut.
void fitLabelLines(QLabel* label, int size, FontStyle style, int lines, bool shrinks, int width);

}  // namespace vireloom
