#include "PopupLayout.h"

#include <QLayout>
#include <QWidget>
#include <algorithm>

#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/DesktopScrollInput.h"
#include "Framework/EscapeKey.h"
#include "Framework/FrozenBackdrop.h"
#include "Framework/TapGesture.h"
#include "Framework/Window.h"

namespace vireloom {

void markDimmedLayer(QWidget* popup, QAbstractButton* dimLayer) {
    // A tap beside the card closes the popup, and so does Escape; nothing below it takes the key.
    dimLayer->setAccessibleName("Close");
    // Only a tap on the dim itself closes: not a press that ends on the card, nor one that began there.
    TapGesture::guard(dimLayer);
    EscapeKey::markCloseButton(dimLayer);
    EscapeKey::markLayer(popup);
    // The wheel and a drag over the card or its dim move nothing under them.
    DesktopScrollInput::markOverlay(popup);
    // While the card springs in, what lies below is shown from a picture (see ScaleEffect).
    FrozenBackdrop::watch(popup);
    // The dim reaches over the status bar too.
    if (auto* symbol = dynamic_cast<SymbolButton*>(dimLayer)) Window::markStatusBarDim(popup, symbol->backgroundColor());
}

void placeDimmedCard(QWidget* popup, SymbolButton* dimLayer, RoundedView* card, double cornerRadius) {
    dimLayer->setSymbol(std::nullopt, 0, withAlpha(Qt::black, 0.8));
    markDimmedLayer(popup, dimLayer);
    card->setBackgroundColor(colorCream());
    setCornerRadius(card, cornerRadius);
    Anchors(dimLayer).edges(popup);
    card->raise();
    Anchors(card).horizontalEdges(popup, scaled(26));
    Anchors(card).centerY(centerYOf(popup));
}

int cardRoom(const QWidget* popup) { return std::max(0, popup->height() - 2 * kCardMargin); }

void placeRowButton(MainButton* button, QWidget* row) {
    Anchors(button).top(topOf(row));
    Anchors(button).height(60);
    Anchors(button).width(widthOf(row), 0.423);
}

void relayoutCard(QWidget* popup, QWidget* card) {
    if (auto* column = card->layout()) column->activate();
    layoutIfNeeded(popup);
}

}  // namespace vireloom
