/*
 * Builds the waiting overlay: a cream rounded container filling the view, and a vertically centred
 * frame holding an 83-pixel spinner, the title and the two-line subtitle. The constructor only
 * creates and styles the widgets; every position is set in resizeEvent from the current size and
 * the labels' size hints.
 */
#include "LoadingAudioView.h"

#include <QLabel>

#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"

namespace vireloom {

LoadingAudioView::LoadingAudioView(QWidget* parent) : QWidget(parent) {
    auto* container = new RoundedView(this);
    container->setBackgroundColor(colorCream());
    containerView_ = container;
    centerFrameView_ = new QWidget(containerView_);
    loadingView_ = new ActivityIndicator(ActivityIndicator::Style::large, centerFrameView_);
    loadingView_->setColor(colorNearBlack());
    titleLabel_ = new QLabel("Generating Audio…", centerFrameView_);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextColor(titleLabel_, colorNearBlack());
    subtitleLabel_ = new QLabel("Hang tight while we get things ready.\nPlease don’t close the app.", centerFrameView_);
    subtitleLabel_->setFont(appFont(15, FontStyle::Regular));
    // The palette's muted grey that stays readable on cream (ash there is about 2:1).
    setTextColor(subtitleLabel_, colorDimGray());
    // Both lines show: the second is the one that matters while waiting.
    subtitleLabel_->setAlignment(Qt::AlignHCenter);
    // Plain text format keeps both strings from ever being read as rich text.
    for (QLabel* label : {titleLabel_, subtitleLabel_}) label->setTextFormat(Qt::PlainText);
}

void LoadingAudioView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    containerView_->setGeometry(rect());
    const int frameW = width();
    const QSize title = titleLabel_->sizeHint();
    const int subtitleW = frameW - 32;
    const int subtitleH = subtitleLabel_->sizeHint().height();
    // The frame height is the spinner 83, a gap of 30, the title, a gap of 8, then the subtitle.
    // For example, a 24-high title and a 40-high subtitle give 185.
    const int frameH = 83 + 30 + title.height() + 8 + subtitleH;
    // If the frame is taller than the view, y goes negative and the frame overflows equally at the
    // top and bottom.
    centerFrameView_->setGeometry(0, (height() - frameH) / 2, frameW, frameH);
    loadingView_->setGeometry((frameW - 83) / 2, 0, 83, 83);
    titleLabel_->setGeometry((frameW - title.width()) / 2, 83 + 30, title.width(), title.height());
    // geometry().bottom() is the title's last pixel row, so +1 reaches its lower edge before the 8
    // gap. The subtitle is inset 16 on each side.
    subtitleLabel_->setGeometry(16, titleLabel_->geometry().bottom() + 1 + 8, subtitleW, subtitleH);
}

}  // namespace vireloom
