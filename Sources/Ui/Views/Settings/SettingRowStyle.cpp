/*
 * Static helpers give every settings row one look: a filled pill with a border, a transparent
 * button over the whole row, and labels and icons that ignore the mouse so the button gets every
 * tap.
 */
#include "SettingRowStyle.h"

#include <QLabel>

#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"

namespace vireloom {

void SettingRowStyle::applyRowLook(RoundedView* row) {
    row->setBackgroundColor(colorBone());
    row->setBorder(1, Qt::black);
    // Half of the fixed 60 height, so both ends are fully round.
    setCornerRadius(row, 30);
    row->setFixedHeight(60);
}

SymbolButton* SettingRowStyle::makeRowButton(QWidget* row) {
    auto* button = new SymbolButton(row);
    button->setSymbol(std::nullopt, 0);
    Anchors(button).edges(row);
    return button;
}

void SettingRowStyle::styleTitle(QLabel* title) {
    title->setTextFormat(Qt::PlainText);
    title->setFont(appFont(18, FontStyle::Regular));
    setTextColor(title, colorNearBlack());
    passTaps(title);
}

void SettingRowStyle::passTaps(QWidget* view) { view->setAttribute(Qt::WA_TransparentForMouseEvents); }

}  // namespace vireloom
