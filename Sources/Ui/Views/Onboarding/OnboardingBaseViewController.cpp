/*
 * Runs the onboarding pages: a full-screen horizontal collection of picture pages under a fixed
 * bottom panel that holds the title, subtitle, page dots and Continue. setupViews builds and
 * anchors the views. setupRx loads the page list for the design's version, shows the first page's
 * texts and listens for Continue taps. handleOnboardingContinue moves one page forward per tap,
 * keeping the collection, dots, gradient, texts and button title in step, and leaves for home
 * after the last page. currentPage_ counts from 1 while list positions count from 0, so page n is
 * item n - 1.
 */
#include "OnboardingBaseViewController.h"

#include <QLabel>
#include <algorithm>

#include "Components/Others/ImageView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/ShrinkingTitleLabel.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/PageControl.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/TapStream.h"
#include "Platform/ScreenMetrics.h"
#include "Rx/SharedSchedulers.h"
#include "Services/JsonService.h"
#include "ViewModels/OnboardingViewModel.h"
#include "Views/Onboarding/OnboardingGradientView.h"
#include "Views/Onboarding/OnboardingV1MainCell.h"

namespace vireloom {

const QString OnboardingBaseViewController::mainCellIdentifier = "OnboardingV1MainCell";

OnboardingBaseViewController::OnboardingBaseViewController(Design design)
    : design_(std::move(design)), viewModel_(std::make_shared<OnboardingViewModel>()) {}

// Clears the collection view's callbacks so it cannot reach this object while it is being
// destroyed.
OnboardingBaseViewController::~OnboardingBaseViewController() {
    if (obCollectionView_) {
        obCollectionView_->setDataSource(nullptr);
        obCollectionView_->setDelegate(nullptr);
    }
}

CollectionView* OnboardingBaseViewController::obCollectionView() const { return obCollectionView_; }
QWidget* OnboardingBaseViewController::frameBottomView() const { return frameBottomView_; }
QLabel* OnboardingBaseViewController::mainTitleLabel() const { return mainTitleLabel_; }
QLabel* OnboardingBaseViewController::mainSubtitleLabel() const { return mainSubtitleLabel_; }
PageControl* OnboardingBaseViewController::pageControl() const { return pageControl_; }
OnboardingGradientView* OnboardingBaseViewController::gradientView() const { return gradientView_; }
MainButton* OnboardingBaseViewController::continueButton() const { return continueButton_; }

void OnboardingBaseViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();

    // Pages as large as the screen at set-up, side by side; only Continue moves between them.
    pageLayout_ = std::make_shared<FlowLayout>();
    pageLayout_->setScrollDirection(ScrollDirection::horizontal);
    // The first item size comes from the root's size at set-up; viewDidLayoutSubviews corrects it
    // once the collection has its final size.
    pageLayout_->setItemSize(QSizeF(root->size()));
    pageLayout_->setMinimumLineSpacing(0);
    pageLayout_->setMinimumInteritemSpacing(0);
    obCollectionView_ = new CollectionView(pageLayout_, root);
    registerPageCells(*obCollectionView_);
    // Manual scrolling is off, so pages change only through handleOnboardingContinue.
    obCollectionView_->setScrollEnabled(false);
    obCollectionView_->setDataSource(this);
    obCollectionView_->setDelegate(this);
    Anchors(obCollectionView_).edges(root);
    ScrollingRoot::keepOnPage(obCollectionView_);

    gradientView_ = new OnboardingGradientView(root);
    frameBottomView_ = new QWidget(root);
    fillBackground(frameBottomView_, colorCream());

    pageControlView_ = new QWidget(frameBottomView_);
    setCornerRadius(pageControlView_, scaled(12));
    pageControl_ = new PageControl(pageControlView_);
    pageControl_->setNumberOfPages(pageCount);
    pageControl_->setCurrentPage(0);
    pageControl_->setCurrentPageIndicatorTintColor(colorInk());
    pageControl_->setPageIndicatorTintColor(colorSilver());

    // At most two lines, set smaller as needed: a longer headline never reaches the page dots.
    mainTitleLabel_ = new ShrinkingTitleLabel(2, appFont(28, FontStyle::Bold), frameBottomView_);
    setTextColor(mainTitleLabel_, design_.titleColor);

    mainSubtitleLabel_ = new QLabel(frameBottomView_);
    mainSubtitleLabel_->setTextFormat(Qt::PlainText);
    mainSubtitleLabel_->setWordWrap(true);
    mainSubtitleLabel_->setFont(appFont(16, FontStyle::Regular));
    setTextColor(mainSubtitleLabel_, colorDimGray());

    continueButton_ = new MainButton(frameBottomView_);
    styleContinueButton("Continue");

    Anchors(frameBottomView_).horizontalEdges(root);
    Anchors(frameBottomView_).bottom(bottomOf(root));
    // The height comes from the design; the gradient is anchored to the panel's top edge and sits
    // directly above it.
    Anchors(frameBottomView_).height(design_.panelHeight);
    Anchors(gradientView_).bottom(topOf(frameBottomView_));
    Anchors(gradientView_).horizontalEdges(root);
    Anchors(gradientView_).height(design_.gradientHeight);
    Anchors(mainTitleLabel_).top(topOf(frameBottomView_), 7);
    Anchors(mainTitleLabel_).horizontalEdges(frameBottomView_, 16);
    Anchors(mainSubtitleLabel_).top(bottomOf(mainTitleLabel_), 5);
    Anchors(mainSubtitleLabel_).horizontalEdges(frameBottomView_, 16);
    Anchors(continueButton_).horizontalEdges(frameBottomView_, scaled(16));
    // Continue sits 66 points above the panel's foot, and the page dots sit 25 scaled points above
    // Continue.
    Anchors(continueButton_).bottom(bottomOf(frameBottomView_), -66);
    Anchors(continueButton_).height(60);
    Anchors(pageControlView_).centerX(centerXOf(frameBottomView_));
    Anchors(pageControlView_).bottom(topOf(continueButton_), -scaled(25));
    Anchors(pageControlView_).size(scaled(80), scaled(24));
    Anchors(pageControl_).horizontalEdges(pageControlView_);
    Anchors(pageControl_).top(topOf(pageControlView_), 8);
    Anchors(pageControl_).bottom(bottomOf(pageControlView_), -8);
    // The panel with Continue lies at the page's foot, below the pictures' room: in a window too short
    // for both, the page scrolls and each picture can be brought whole into view above the panel.
}

void OnboardingBaseViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Such a page opens at its end, where the text and Continue lie as in a tall window; the picture
    // is a turn of the wheel above.
    if (auto* page = ScrollingRoot::of(view())) page->setOffset(page->maxOffset());
}

double OnboardingBaseViewController::shortestWindowHeight() const {
    // The panel height plus the picture room, where the picture room is kLeastPictureRoom capped
    // at the screen height.
    return design_.panelHeight + std::min(kLeastPictureRoom, ScreenMetrics::size().height);
}

void OnboardingBaseViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    // A page is as large as the pictures' room (the window, or the taller page of a short one).
    if (!pageLayout_ || QSizeF(obCollectionView_->size()) == pageLayout_->itemSize()) return;
    pageLayout_->setItemSize(QSizeF(obCollectionView_->size()));
    // Keeps the current page in view at the new size; currentPage_ is 1-based, hence the minus
    // one.
    obCollectionView_->scrollToItem(currentPage_ - 1, ScrollPosition::centeredHorizontally, false);
}

void OnboardingBaseViewController::styleContinueButton(const QString& title) {
    continueButton_->setCenterText(title, colorOffWhite(), colorInk(), 20);
}

void OnboardingBaseViewController::setupRx() {
    BaseViewController::setupRx();
    // A missing or empty page list leaves obData_ as it was, and nothing is reloaded.
    if (auto pages = JsonService::loadOnboardingPages(design_.version.toStdString()); pages && !pages->empty()) {
        obData_ = std::move(*pages);
        showOnboardingPageTexts(0);
        obCollectionView_->reloadData();
    }
    QPointer<OnboardingBaseViewController> self(this);
    tapStream(continueButton_)
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const Unit&) {
            if (self) self->handleOnboardingContinue();
        })
        .disposed(disposeBag_);
}

void OnboardingBaseViewController::handleOnboardingContinue() {
    // Outside 1 to pageCount, a tap does nothing.
    if (currentPage_ < 1 || currentPage_ > pageCount) return;
    // On the last page, or when the list has no further entry, Continue leaves for home instead of
    // moving on.
    if (currentPage_ == pageCount || currentPage_ >= static_cast<int>(obData_.size())) {
        goHome(true);
        return;
    }
    // Example: on page 1, a tap scrolls to position 1, marks the second dot, shows the texts at
    // position 1 and sets currentPage_ to 2.
    const int position = currentPage_;  // the next page's list position
    ++currentPage_;
    obCollectionView_->scrollToItem(position, ScrollPosition::centeredHorizontally, true);
    pageControl_->setCurrentPage(position);
    // The gradient is hidden from the third page on and is not shown again here.
    if (currentPage_ >= 3) gradientView_->hide();
    showOnboardingPageTexts(position);
    // The final page relabels the button; its next tap goes home through the check above.
    if (currentPage_ == pageCount) styleContinueButton("Start Explore");
}

void OnboardingBaseViewController::showOnboardingPageTexts(int position) {
    if (position < 0 || position >= static_cast<int>(obData_.size())) return;
    const OnboardingItem& page = obData_[static_cast<size_t>(position)];
    // Reset to plain before the new title is set, so highlightTitleRange reads this text and not
    // the stored copy of the previous title.
    mainTitleLabel_->setTextFormat(Qt::PlainText);
    mainTitleLabel_->setText(QString::fromStdString(page.title));
    mainSubtitleLabel_->setText(QString::fromStdString(page.subtitle));
    highlightTitleRange(mainTitleLabel_, QString::fromStdString(page.textHighlight), design_.highlightColor);
    // Before the panel is laid out its width is 0, so the root view's width is used instead.
    // Subtracting 32 removes the 16-point margins on both sides, and 1 is the lower bound.
    const int frameWidth = frameBottomView_->width() > 0 ? frameBottomView_->width() : view()->width();
    mainTitleLabel_->fitToWidth(std::max(1, frameWidth - 32));
    layoutIfNeeded(frameBottomView_);
}

void OnboardingBaseViewController::highlightTitleRange(QLabel* label, const QString& piece, const QColor& color) {
    if (!label || label->text().isEmpty()) return;
    // The label's own text is plain; the coloured copy is built with every part escaped.
    const QString text = label->textFormat() == Qt::RichText ? label->property("plainTitle").toString() : label->text();
    label->setProperty("plainTitle", text);
    // Only the first case-sensitive match is coloured; an empty or absent piece leaves the whole
    // text escaped and uncoloured. Example: "Read more books" with piece "more" gives "Read ",
    // then a coloured "more", then " books".
    const qsizetype at = piece.isEmpty() ? -1 : text.indexOf(piece, 0, Qt::CaseSensitive);
    QString html = text.toHtmlEscaped();
    if (at >= 0)
        html = text.left(at).toHtmlEscaped() + "<span style=\"color:" + color.name() + "\">" + piece.toHtmlEscaped() +
               "</span>" + text.mid(at + piece.size()).toHtmlEscaped();
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

void OnboardingBaseViewController::registerPageCells(CollectionView& view) {
    view.registerCell<OnboardingV1MainCell>(mainCellIdentifier);
}

int OnboardingBaseViewController::numberOfItems(CollectionView&) { return static_cast<int>(obData_.size()); }

CollectionViewCell* OnboardingBaseViewController::cellForItem(CollectionView& view, int index) {
    // Forwards through pageCell to pictureCell, so every item here is a picture page.
    return pageCell(view, index);
}

CollectionViewCell* OnboardingBaseViewController::pageCell(CollectionView& view, int index) {
    return pictureCell(view, index);
}

CollectionViewCell* OnboardingBaseViewController::pictureCell(CollectionView& view, int index) {
    auto* cell = view.dequeueReusableCell<OnboardingV1MainCell>(mainCellIdentifier, index);
    // Passes the panel height, the depth of the cell's foot that the panel covers.
    cell->setCoveredFoot(design_.panelHeight);
    if (index >= 0 && index < static_cast<int>(obData_.size()))
        // Only a plain bundle name is looked up (the image loader refuses anything else).
        cell->thumbImageView()->setImageNamed(QString::fromStdString(obData_[static_cast<size_t>(index)].thumb));
    return cell;
}

}  // namespace vireloom
