#pragma once
#include <QFont>
#include <QStringList>
#include <functional>

#include "Extensions/AppFonts.h"

class QFontMetricsF;
class QLabel;

namespace vireloom {

// How a title or author is fitted to a small box, the covers' printed texts above all: lines break
// between words only, never inside one; the font takes the largest size from its own down to half of
// it at which the longest word fits the width and the lines fit the height, and, for a text that
// shrinks, the whole text takes the lines allowed; a text that still needs more lines shows the first
// ones, the last ending after its last whole word in "…".

// The largest pixel size from `size` down to half of it (at least 1) at which `fits` holds; half when
// none does. `fits` is taken to hold at every size below one where it holds, and is asked about `size`
// first, then about `guess` (when it lies between half and `size`), then half, then about sizes halving
// the range left between them.
int largestFittingSize(int size, const std::function<bool(int px)>& fits, int guess = 0);

// `base` at the largest pixel size, from its own down to half of it, at which the longest word of
// `text` fits `width`, the lines shown (at most `lines`) are together at most `height` high (no limit
// when negative) and, when `shrinks`, the whole text takes at most `lines` lines of `width`.
QFont fittedFont(const QFont& base, const QString& text, int width, int lines, bool shrinks, int height = -1);

// The lines of `text` in `font` at `width`, broken between words only, at most `lines` of them: the
// last holds as many whole words of the rest of a longer text as fit before an ellipsis, and a line
// whose word is wider than `width` (possible only once the font is at its smallest) ends in one too
// rather than being cut.
QStringList fittedLines(const QFont& font, const QString& text, int width, int lines);

// The texts laid out in lines here so far, as a fit or the lines shown measure them. Main thread only.
int coverTextLayoutsForTesting();

// `text` ended in "…" within `width`: as many of its whole words as fit before the ellipsis, or, when
// not even its first word does, as many of its first characters.
QString endedInEllipsis(const QFontMetricsF& metrics, const QString& text, double width);

// The height of `count` lines of `font`, the last one whole.
int linesHeight(const QFont& font, int count);

// Sets the app font of `size` and `style` on a wrapping label, fitted to `width` and `lines` as above.
// The label is made as tall as the lines it shows, at most `lines`; a longer text shows its first
// lines, the last ending in an ellipsis (the label's accessible name keeps it whole), and is fitted
// from the whole text again on the next call.
void fitLabelLines(QLabel* label, int size, FontStyle style, int lines, bool shrinks, int width);

}  // namespace vireloom
