#pragma once

class QAbstractButton;
class QWidget;

namespace vireloom {

class MainButton;
class RoundedView;
class SymbolButton;

// What the notification and the error popup share: a dim layer over the whole popup and a cream
// card 26 scaled from the sides, centred vertically, as tall as its content.
void placeDimmedCard(QWidget* popup, SymbolButton* dimLayer, RoundedView* card, double cornerRadius);
// The dim a card over a popup leaves above and below itself in a short window, for a tap beside it.
inline constexpr int kCardMargin = 20;
// How tall a card may be over `popup` (laid over the window): its height less the margins; a card with
// more to show scrolls what lies above its buttons (CardBody) and keeps its buttons in sight.
int cardRoom(const QWidget* popup);
// A popup over a screen whose dim layer closes it: Escape does what a tap on the dim does, and the
// screen below takes neither the key nor the wheel nor a drag while the popup shows. The dim (set
// before) covers the status bar.
void markDimmedLayer(QWidget* popup, QAbstractButton* dimLayer);
// A card button in its row: on the row's top, 60 tall, 0.423 of the card's width.
void placeRowButton(MainButton* button, QWidget* row);
// Lays the card out again after its content changed.
void relayoutCard(QWidget* popup, QWidget* card);

}  // namespace vireloom
