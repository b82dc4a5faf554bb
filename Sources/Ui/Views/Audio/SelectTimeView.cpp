/*
 * The Time row: a bold title on the left and a dark pill button on the right whose text is a
 * formatted duration. It starts from CountdownManager's totalTime, and owners call setTimeTitle to
 * change it. Taps are throttled and forwarded to onTapSelectButton. Layout is by hand in
 * layoutViews. setTimeTitle reruns it as well as resizeEvent, because the button's width follows
 * its text.
 */
#include "SelectTimeView.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/TapStream.h"
#include "Services/CountdownManager.h"

namespace vireloom {

SelectTimeView::SelectTimeView(QWidget* parent)
    : QWidget(parent), titleLabel_(new QLabel(this)), selectButton_(new QPushButton(this)) {
    titleLabel_->setText("Time");
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextColor(titleLabel_, colorNearBlack());
    selectButton_->setFont(appFont(18, FontStyle::Regular));
    selectButton_->setStyleSheet("QPushButton { background: #212122; color: #FDFDFB; border: none; border-radius: 20px; }");
    selectButton_->setCursor(Qt::PointingHandCursor);
    setTimeTitle(CountdownManager::shared().totalTime);

    QPointer<SelectTimeView> self(this);
    throttledTaps(tapStream(selectButton_))
        .subscribe([self](const Unit&) {
            if (self && self->onTapSelectButton) self->onTapSelectButton();
        })
        .disposed(disposeBag_);
}

void SelectTimeView::setTimeTitle(double seconds) {
    // The two spaces on each side widen the pill beyond the text itself.
    selectButton_->setText("  " + QString::fromStdString(CountdownManager::format(seconds)) + "  ");
    layoutViews();
}

void SelectTimeView::layoutViews() {
    const int titleH = titleLabel_->sizeHint().height();
    titleLabel_->setGeometry(12, (height() - titleH) / 2, titleLabel_->sizeHint().width(), titleH);
    // The width comes from the text's advance plus 2, not from sizeHint, so the pill hugs its
    // padded text. A fixed height of 40 with the stylesheet's 20 radius makes fully round ends.
    const int buttonW = selectButton_->fontMetrics().horizontalAdvance(selectButton_->text()) + 2;
    selectButton_->setGeometry(width() - 12 - buttonW, (height() - 40) / 2, buttonW, 40);
}

void SelectTimeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void SelectTimeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Uses the radius set on this widget with setCornerRadius, for example 32 on the setup screen.
    const double radius = cornerRadius(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colorBone());
    painter.drawRoundedRect(box, radius, radius);
}

}  // namespace vireloom
