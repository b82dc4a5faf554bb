#pragma once
#include "Extensions/AppFonts.h"

class QLabel;

namespace vireloom {

// Sets the app font of `size` and `style` on a wrapping label, made smaller (down to half) until its
// longest word fits `width` and, when `shrinks`, until the text takes at most `lines` lines of `width`.
// The label is made as tall as the lines it shows, at most `lines`; a longer text shows its first
// lines, the last ending in an ellipsis (the label's accessible name keeps it whole), and is fitted
// from the whole text again on the next call.
void fitLabelLines(QLabel* label, int size, FontStyle style, int lines, bool shrinks, int width);

}  // namespace vireloom
