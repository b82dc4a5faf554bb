#pragma once
#include <QPointer>
#include <QScrollArea>

#include "Framework/LayoutConstraint.h"

namespace vireloom {

// The part of a popup's card above its buttons. Where the window leaves the card room, it is as tall as
// its content; in a shorter window the card takes the room there is (cardRoom), its buttons stay whole in
// sight, and the body scrolls its content, which keeps its width (no bar takes any of it).
class CardBody : public QScrollArea {
public:
    // `content` goes into the body, a child of `card` for the card's column.
    CardBody(QWidget* content, QWidget* card);

    // Keeps `cardHeight` (the card's height constraint) at the card's whole height, or at the room
    // `popup` leaves where that is less, as the popup resizes; refit() after the content changed.
    void fitCard(QWidget* popup, ConstraintPtr cardHeight);
    void refit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The content's whole height at the body's width.
    int contentHeight() const;
    void sizeContent();

    QPointer<QWidget> popup_;
    ConstraintPtr cardHeight_;
};

}  // namespace vireloom
