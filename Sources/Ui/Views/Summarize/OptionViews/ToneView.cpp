/*
 * Gives the shared option section the heading "Tone".
 */
#include "ToneView.h"

namespace vireloom {

ToneView::ToneView(QWidget* parent) : OptionSectionView("Tone", parent) {}

}  // namespace vireloom
