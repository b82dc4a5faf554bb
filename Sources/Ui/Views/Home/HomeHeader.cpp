#include "HomeHeader.h"

#include "Components/Others/ImageView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/TapStream.h"

namespace vireloom {

HomeHeader::HomeHeader(QWidget* parent)
    : QWidget(parent),
      // Created in stacking order: name, search, info, guide tap area, settings.
      nameAppImageView_(new ImageView(this)),
      moreButton_(new SymbolButton(this)),
      guideImage_(new ImageView(this)),
      guideButton_(new SymbolButton(this)),
      settingButton_(new SymbolButton(this)),
      row_(new QWidget(this)) {
    setupHeaderViews();
    layoutHeaderViews();
    bindHeaderTaps();
}

void HomeHeader::setupHeaderViews() {
    setAttribute(Qt::WA_TranslucentBackground);
    nameAppImageView_->setImageNamed("app_name");
    nameAppImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    guideImage_->setImageNamed("ic_info");
    guideImage_->setContentMode(ImageView::ContentMode::aspectFit);
    // The info icon is only a hint: taps on it fall through to what lies below.
    guideImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    moreButton_->setSymbol(AppImage::named("ic_magnifying_glass"), 40);
    settingButton_->setSymbol(AppImage::named("ic_setting"), 40);
    guideButton_->setSymbol(std::nullopt, 0);
    nameIconButton(moreButton_, "Search");
    nameIconButton(settingButton_, "Settings");
    nameIconButton(guideButton_, "How it works");
}

void HomeHeader::layoutHeaderViews() {
    // The row of the header; the info icon reaches above it into the room on top, which a widget
    // must hold (children are drawn only inside their parent).
    row_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->lower();
    Anchors(row_).top(topOf(this), infoRoom);
    Anchors(row_).horizontalEdges(this);
    Anchors(row_).bottom(bottomOf(this));

    Anchors(nameAppImageView_).size(114, 50);
    Anchors(nameAppImageView_).left(leftOf(this), scaled(16));
    Anchors(nameAppImageView_).centerY(centerYOf(row_));

    Anchors(guideImage_).size(30, 30);
    Anchors(guideImage_).bottom(topOf(nameAppImageView_), 17);
    Anchors(guideImage_).right(rightOf(nameAppImageView_), -43);

    Anchors(guideButton_).edges(nameAppImageView_);

    Anchors(settingButton_).size(40, 40);
    Anchors(settingButton_).right(rightOf(this), -scaled(16));
    Anchors(settingButton_).centerY(centerYOf(row_));

    Anchors(moreButton_).size(40, 40);
    Anchors(moreButton_).centerY(centerYOf(row_));
    Anchors(moreButton_).right(leftOf(settingButton_), -scaled(15));
}

void HomeHeader::bindHeaderTaps() {
    const auto bind = [this](SymbolButton* button, std::function<void()> HomeHeader::*action) {
        throttledTaps(tapStream(button))
            .subscribe([this, action](const Unit&) {
                if (this->*action) (this->*action)();
            })
            .disposed(disposeBag_);
    };
    bind(moreButton_, &HomeHeader::onOpenExploreAction);
    bind(settingButton_, &HomeHeader::onOpenSettingAction);
    bind(guideButton_, &HomeHeader::onOpenGuideAction);
}

}  // namespace vireloom
