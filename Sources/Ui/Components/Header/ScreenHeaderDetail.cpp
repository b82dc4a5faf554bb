/*
 * Draws a header strip with a themed background filled by paintEvent, a centred title and a close
 * button pinned to the right edge. Placement uses anchors set once in setupViews instead of a
 * resize handler. Close taps pass through the throttled tap stream to closeAction.
 * applyReadingMode swaps the stored background colour and the icon tint, then asks for a repaint.
 */
#include "ScreenHeaderDetail.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "Components/Others/ImageView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/EscapeKey.h"
#include "Framework/TapStream.h"

namespace vireloom {

ScreenHeaderDetail::ScreenHeaderDetail(QWidget* parent)
    : QWidget(parent), closeButton_(new SymbolButton(this)), titleLabel_(new QLabel(this)), background_(colorPaper()) {
    setupViews();
    bindActions();
}

void ScreenHeaderDetail::setupViews() {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextColor(titleLabel_, colorDimGray());
    titleLabel_->setAlignment(Qt::AlignCenter);
    Anchors(titleLabel_).centerY(centerYOf(this));
    // Insets both title edges by 56 × s so the text cannot run under the 40 × s close button
    // placed 16 × s from the right.
    Anchors(titleLabel_).horizontalEdges(this, scaled(56));

    const int side = static_cast<int>(std::lround(scaled(40)));
    closeButton_->setSymbol(AppImage::named("ic_close"), 24);
    nameIconButton(closeButton_, "Close");
    EscapeKey::markCloseButton(closeButton_);
    Anchors(closeButton_).centerY(centerYOf(this));
    Anchors(closeButton_).right(rightOf(this), -scaled(16));
    Anchors(closeButton_).size(side, side);
}

void ScreenHeaderDetail::bindActions() {
    QPointer<ScreenHeaderDetail> self(this);
    throttledTaps(tapStream(closeButton_))
        .subscribe([self](const Unit&) {
            if (self && self->closeAction) self->closeAction();
        })
        .disposed(disposeBag_);
}

void ScreenHeaderDetail::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    // paintEvent reads background_, so update() below is what makes the new colour appear.
    background_ = theme->page;
    closeButton_->symbolImageView()->setTintColor(theme->icon);
    update();
}

QSize ScreenHeaderDetail::sizeHint() const {
    return {static_cast<int>(std::lround(scaled(393))), static_cast<int>(std::lround(scaled(50)))};
}

void ScreenHeaderDetail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

}  // namespace vireloom
