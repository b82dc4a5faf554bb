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
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/DetailViewModel.h"
#include "Views/Detail/ReadingMode.h"

namespace vireloom {

namespace {
int px(double design) { return static_cast<int>(std::lround(scaled(design))); }
}  // namespace

NotificationSumPopup::NotificationSumPopup(QWidget* parent)
    : QWidget(parent),
      opacityButton_(new SymbolButton(this)),
      frameView_(new RoundedView(this)),
      titleLabel_(new QLabel(frameView_)),
      subtitleLabel_(new QLabel(frameView_)),
      cancelButton_(new MainButton(frameView_)),
      acceptButton_(new MainButton(frameView_)),
      detailViewModel_(DetailViewModel::shared()) {
    setupViews();
    bindActions();
}

void NotificationSumPopup::setupViews() {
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

    Anchors(opacityButton_).edges(this);
    Anchors(frameView_).horizontalEdges(this, scaled(25));
    Anchors(frameView_).centerY(centerYOf(this));
    auto* column = new QVBoxLayout(frameView_);
    column->setContentsMargins(0, px(20), 0, px(25));
    column->setSpacing(0);
    column->addWidget(titleLabel_, 0, Qt::AlignHCenter);
    column->addSpacing(px(20));
    subtitleLabel_->setContentsMargins(px(24), 0, px(24), 0);
    column->addWidget(subtitleLabel_);
    column->addSpacing(px(45));
    for (MainButton* button : {acceptButton_, cancelButton_}) {
        button->setFixedHeight(60);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(px(27), 0, px(27), 0);
        row->addWidget(button);
        column->addLayout(row);
        if (button == acceptButton_) column->addSpacing(px(15));
    }
    Anchors(frameView_).height(column->sizeHint().height());
}

void NotificationSumPopup::bindActions() {
    QPointer<NotificationSumPopup> self(this);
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

void NotificationSumPopup::applyReadingMode(const QString& mode) {
    auto m = readingModeOrLog(mode);
    if (!m) return;
    const bool dark = *m == ReadingMode::dark;
    frameView_->setBackgroundColor(dark ? colorCharcoal() : *m == ReadingMode::light ? colorCream() : colorOldPaper());
    const QColor text = dark ? colorOffWhite() : colorNearBlack();
    setTextColor(titleLabel_, text);
    setTextColor(subtitleLabel_, text);
    cancelButton_->setBorder(1, text);
    setTextColor(cancelButton_->textCenterLabel(), text);
    setTextColor(cancelButton_->textLeftLabel(), text);
    cancelButton_->setBackgroundColor(dark ? colorGraphite() : *m == ReadingMode::light ? colorBone() : colorSand());
    const QColor acceptText = dark ? colorNearBlack() : colorOffWhite();
    setTextColor(acceptButton_->textCenterLabel(), acceptText);
    setTextColor(acceptButton_->textLeftLabel(), acceptText);
    acceptButton_->setBackgroundColor(dark ? colorOffWhite() : colorInk());
}

}  // namespace vireloom
