/*
 * Gives the shared option section the heading "Summary Length".
 */
#include "LengthView.h"

namespace vireloom {

LengthView::LengthView(QWidget* parent) : OptionSectionView("Summary Length", parent) {}

}  // namespace vireloom
