#include "CardBody.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <algorithm>

#include "Components/Popup/PopupLayout.h"

namespace vireloom {

CardBody::CardBody(QWidget* content, QWidget* card) : QScrollArea(card) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // The card's own colour and round corners show behind the content (a scroll area fills its widget).
    content->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

int CardBody::contentHeight() const {
    const QWidget* content = widget();
    if (!content) return 0;
    const int width = viewport()->width();
    return content->hasHeightForWidth() && width > 0 ? content->heightForWidth(width) : content->sizeHint().height();
}

QSize CardBody::sizeHint() const { return {widget() ? widget()->sizeHint().width() : 0, contentHeight()}; }

void CardBody::fitCard(QWidget* popup, ConstraintPtr cardHeight) {
    if (popup_) popup_->removeEventFilter(this);
    popup_ = popup;
    cardHeight_ = std::move(cardHeight);
    popup->installEventFilter(this);
    refit();
}

void CardBody::sizeContent() {
    // As wide as the body and as tall as it then needs: the body scrolls what it cannot show.
    if (QWidget* content = widget(); content && viewport()->width() > 0)
        content->resize(viewport()->width(), contentHeight());
}

void CardBody::refit() {
    sizeContent();
    QWidget* card = parentWidget();
    QLayout* column = card ? card->layout() : nullptr;
    if (!popup_ || !cardHeight_ || !column) return;
    // The card's column with the body as tall as its content.
    const QMargins margins = column->contentsMargins();
    int whole = margins.top() + margins.bottom();
    int rows = 0;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        if (item->isEmpty() && !item->spacerItem()) continue;
        whole += item->widget() == this ? contentHeight() : item->sizeHint().height();
        ++rows;
    }
    whole += std::max(0, column->spacing()) * std::max(0, rows - 1);
    cardHeight_->setConstant(popup_->height() > 0 ? std::min(whole, cardRoom(popup_)) : whole);
}

bool CardBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popup_ && event->type() == QEvent::Resize) refit();
    return QScrollArea::eventFilter(watched, event);
}

void CardBody::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The content's height follows the width it wraps in.
    if (event->size().width() != event->oldSize().width()) refit();
    else sizeContent();
}

}  // namespace vireloom
