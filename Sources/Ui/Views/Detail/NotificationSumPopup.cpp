/*
 * Builds a centred confirmation card over a dimmed, full-size layer and passes its button taps to
 * two callbacks. The constructor creates every child, setupViews styles and places them, and
 * bindActions wires the taps and the reading-mode colours. All subscriptions are held in
 * disposeBag_. Taps on the dimmed layer and on Cancel both call hidePopupAction, and Continue
 * calls acceptAction; the popup never hides itself. applyReadingMode later replaces the cream
 * default colours that setupViews sets.
 */
#include "NotificationSumPopup.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/PopupLayout.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/DetailViewModel.h"

namespace vireloom {

// The labels and buttons are parented to frameView_. It is built before them only because it is
// declared before them, so keep that declaration order.
NotificationSumPopup::NotificationSumPopup(QWidget* parent)
    : QWidget(parent),
      opacityButton_(new SymbolButton(this)),
      frameView_(new RoundedView(this)),
      titleLabel_(new QLabel(frameView_)),
      subtitleLabel_(new QLabel(frameView_)),
      cancelButton_(new MainButton(frameView_)),
      acceptButton_(new MainButton(frameView_)),
      detailViewModel_(DetailViewModel::shared()) {
    // Styling comes first so that any reading-mode colours applied through bindActions land after
    // the defaults rather than under them.
    setupViews();
    bindActions();
}

void NotificationSumPopup::setupViews() {
    // The symbol button has no image, only a black fill at 0.8 alpha. It serves as the dim
    // backdrop that catches taps outside the card.
    opacityButton_->setSymbol(std::nullopt, 0, withAlpha(Qt::black, 0.8));
    markDimmedLayer(this, opacityButton_);
    frameView_->setBackgroundColor(colorCream());
    setCornerRadius(frameView_, 34);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextAndColor(titleLabel_, "Chapter unsummarized", colorNearBlack());
    subtitleLabel_->setTextFormat(Qt::PlainText);
    subtitleLabel_->setFont(appFont(18, FontStyle::Regular));
    subtitleLabel_->setWordWrap(true);
    subtitleLabel_->setAlignment(Qt::AlignCenter);
    setTextAndColor(subtitleLabel_, "Next chapters unsummarized.\nDo you want to continue?", colorNearBlack());
    acceptButton_->setCenterText("Continue Summarizing", colorOffWhite(), colorInk(), 18);
    cancelButton_->setCenterText("Cancel", colorNearBlack(), colorBone(), 18);
    cancelButton_->setBorder(1, Qt::black);

    // The dim layer covers the whole popup. The card spans the width less 25 scaled points per
    // side and is centred vertically.
    Anchors(opacityButton_).edges(this);
    Anchors(frameView_).horizontalEdges(this, scaled(25));
    Anchors(frameView_).centerY(centerYOf(this));
    auto* column = new QVBoxLayout(frameView_);
    column->setContentsMargins(0, scaledPx(20), 0, scaledPx(25));
    column->setSpacing(0);
    column->addWidget(titleLabel_, 0, Qt::AlignHCenter);
    column->addSpacing(scaledPx(20));
    subtitleLabel_->setContentsMargins(scaledPx(24), 0, scaledPx(24), 0);
    column->addWidget(subtitleLabel_);
    column->addSpacing(scaledPx(45));
    // Both buttons are 60 px tall and inset 27 scaled px per side. The 15 scaled px gap goes only
    // after the accept button, so Continue sits above Cancel.
    for (MainButton* button : {acceptButton_, cancelButton_}) {
        button->setFixedHeight(60);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(scaledPx(27), 0, scaledPx(27), 0);
        row->addWidget(button);
        column->addLayout(row);
        if (button == acceptButton_) column->addSpacing(scaledPx(15));
    }
    // The card's height is fixed once from the column's size hint at setup, so later text or font
    // changes do not resize it.
    Anchors(frameView_).height(column->sizeHint().height());
}

void NotificationSumPopup::bindActions() {
    QPointer<NotificationSumPopup> self(this);
    // The QPointer drops taps that arrive after the popup is destroyed, and the empty-callback
    // check makes a tap do nothing when no handler is set.
    auto hide = [self](const Unit&) {
        if (self && self->hidePopupAction) self->hidePopupAction();
    };
    throttledTaps(tapStream(opacityButton_)).subscribe(hide).disposed(disposeBag_);
    throttledTaps(tapStream(cancelButton_)).subscribe(hide).disposed(disposeBag_);
    throttledTaps(tapStream(acceptButton_))
        .subscribe([self](const Unit&) {
            if (self && self->acceptAction) self->acceptAction();
        })
        .disposed(disposeBag_);
    observeReadingMode(detailViewModel_->modelManager, this, [this](const QString& mode) { applyReadingMode(mode); })
        .disposed(disposeBag_);
}

// For an unknown mode, readerThemeOrLog gives null and every colour stays as it was. Cancel takes
// the text and card colours, and Continue takes fill with onFill text, so the outlined and filled
// look holds in every mode.
void NotificationSumPopup::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    frameView_->setBackgroundColor(theme->page);
    setTextColor(titleLabel_, theme->text);
    setTextColor(subtitleLabel_, theme->text);
    cancelButton_->setBorder(1, theme->text);
    setTextColor(cancelButton_->textCenterLabel(), theme->text);
    setTextColor(cancelButton_->textLeftLabel(), theme->text);
    cancelButton_->setBackgroundColor(theme->card);
    setTextColor(acceptButton_->textCenterLabel(), theme->onFill);
    setTextColor(acceptButton_->textLeftLabel(), theme->onFill);
    acceptButton_->setBackgroundColor(theme->fill);
}

}  // namespace vireloom
