/*
 * Draws a 50-point round swatch with a thin ash border and, 4 points under it, a 5-point dot that
 * stays hidden unless the cell is selected. configure fills the swatch with the mode's page colour
 * and the dot with its text colour.
 */
#include "ColorModeCell.h"

#include "Components/Others/RoundedView.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

ColorModeCell::ColorModeCell(QWidget* parent)
    : CollectionViewCell(parent), colorView_(new RoundedView(this)), selectView_(new RoundedView(this)) {
    // A radius of half the 50-point side makes the swatch a circle.
    setCornerRadius(colorView_, 25);
    colorView_->setBorder(1, colorAsh());
    // A radius of half the 5-point side makes the dot round.
    setCornerRadius(selectView_, 2.5);
    selectView_->setBackgroundColor(colorInk());
    selectView_->hide();
    Anchors(colorView_).top(topOf(this));
    Anchors(colorView_).centerX(centerXOf(this));
    Anchors(colorView_).size(50, 50);
    Anchors(selectView_).top(bottomOf(colorView_), 4);
    Anchors(selectView_).centerX(centerXOf(this));
    Anchors(selectView_).size(5, 5);
}

void ColorModeCell::configure(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    colorView_->setBackgroundColor(theme->page);
    selectView_->setBackgroundColor(theme->text);
}

void ColorModeCell::selectionChanged(bool selected) { selectView_->setVisible(selected); }

}  // namespace vireloom
