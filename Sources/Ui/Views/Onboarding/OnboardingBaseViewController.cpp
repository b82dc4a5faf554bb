#include "OnboardingBaseViewController.h"

#include <QLabel>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Platform/Anchors.h"
#include "Services/JsonService.h"
#include "ViewModels/OnboardingViewModel.h"
#include "Views/Components/Others/ImageView.h"
#include "Views/Components/Others/MainButton.h"

namespace vireloom {

namespace {
void setTextColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// The title with the first occurrence of `piece` in the highlight colour (a case-sensitive search).
QString highlightedTitle(const QString& title, const QString& piece, const QColor& colour) {
    const qsizetype at = piece.isEmpty() ? -1 : title.indexOf(piece, 0, Qt::CaseSensitive);
    if (at < 0) return title.toHtmlEscaped();
    return title.left(at).toHtmlEscaped() + "<span style=\"color:" + colour.name() + "\">" +
           piece.toHtmlEscaped() + "</span>" + title.mid(at + piece.size()).toHtmlEscaped();
}
}  // namespace

OnboardingBaseViewController::OnboardingBaseViewController(Design design)
    : design_(std::move(design)), viewModel_(std::make_shared<OnboardingViewModel>()) {}

QLabel* OnboardingBaseViewController::mainTitleLabel() const { return mainTitleLabel_; }
QLabel* OnboardingBaseViewController::mainSubtitleLabel() const { return mainSubtitleLabel_; }
MainButton* OnboardingBaseViewController::continueButton() const { return continueButton_; }

void OnboardingBaseViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();

    pageImageView_ = new ImageView(root);
    pageImageView_->setContentMode(ImageView::ContentMode::aspectFill);
    Anchors(pageImageView_).edges(root);

    frameBottomView_ = new QWidget(root);
    frameBottomView_->setAutoFillBackground(true);
    QPalette panel = frameBottomView_->palette();
    panel.setColor(QPalette::Window, colorCream());
    frameBottomView_->setPalette(panel);
    Anchors(frameBottomView_).horizontalEdges(root);
    Anchors(frameBottomView_).bottom(bottomOf(root));
    Anchors(frameBottomView_).height(design_.panelHeight);

    mainTitleLabel_ = new QLabel(frameBottomView_);
    mainTitleLabel_->setTextFormat(Qt::RichText);
    mainTitleLabel_->setWordWrap(true);
    mainTitleLabel_->setFont(appFont(28, FontStyle::Bold));
    setTextColor(mainTitleLabel_, design_.titleColor);
    Anchors(mainTitleLabel_).top(topOf(frameBottomView_), 7);
    Anchors(mainTitleLabel_).horizontalEdges(frameBottomView_, 16);

    mainSubtitleLabel_ = new QLabel(frameBottomView_);
    mainSubtitleLabel_->setTextFormat(Qt::PlainText);
    mainSubtitleLabel_->setWordWrap(true);
    mainSubtitleLabel_->setFont(appFont(16, FontStyle::Regular));
    setTextColor(mainSubtitleLabel_, QColor(0x5B, 0x5B, 0x5B));
    Anchors(mainSubtitleLabel_).top(bottomOf(mainTitleLabel_), 5);
    Anchors(mainSubtitleLabel_).horizontalEdges(frameBottomView_, 16);

    continueButton_ = new MainButton(frameBottomView_);
    continueButton_->setCenterText("Continue", QColor(0xFD, 0xFD, 0xFB), QColor(0x11, 0x11, 0x11), 20);
    Anchors(continueButton_).horizontalEdges(frameBottomView_, scaled(16));
    Anchors(continueButton_).bottom(bottomOf(frameBottomView_), -66);
    Anchors(continueButton_).height(60);
}

void OnboardingBaseViewController::setupRx() {
    BaseViewController::setupRx();
    obData_ = JsonService::loadOnboardingPages(design_.version.toStdString()).value_or(std::vector<OnboardingItem>{});
    showPage(0);
    connect(continueButton_, &MainButton::clicked, this, [this] { handleOnboardingContinue(); });
}

void OnboardingBaseViewController::handleOnboardingContinue() {
    if (currentPage_ >= pageCount || currentPage_ >= static_cast<int>(obData_.size())) {
        goHome(true);
        return;
    }
    ++currentPage_;
    showPage(currentPage_ - 1);
    if (currentPage_ == pageCount)
        continueButton_->setCenterText("Start Explore", QColor(0xFD, 0xFD, 0xFB), QColor(0x11, 0x11, 0x11), 20);
}

void OnboardingBaseViewController::showPage(int position) {
    if (position < 0 || position >= static_cast<int>(obData_.size())) {
        pageImageView_->setImage(std::nullopt);
        mainTitleLabel_->clear();
        mainSubtitleLabel_->clear();
        return;
    }
    const OnboardingItem& page = obData_[static_cast<size_t>(position)];
    // Only a plain bundle name is looked up (AppImage refuses anything else).
    pageImageView_->setImageNamed(QString::fromStdString(page.thumb));
    mainTitleLabel_->setText(highlightedTitle(QString::fromStdString(page.title),
                                              QString::fromStdString(page.textHighlight), design_.highlightColor));
    mainSubtitleLabel_->setText(QString::fromStdString(page.subtitle));
    layoutIfNeeded(frameBottomView_);
}

}  // namespace vireloom
