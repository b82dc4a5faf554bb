/*
 * Shows a cream rounded panel filling the widget, with an icon above a caption grouped in a frame
 * centred inside it. Layout sizes the frame from the caption's size hint and runs at construction
 * and on each resize.
 */
#include "EmptyView.h"

#include <QLabel>
#include <cmath>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

namespace {
constexpr int kIconSize = 60;
}

EmptyView::EmptyView(QWidget* parent)
    : QWidget(parent),
      containerView_(new RoundedView(this)),
      frameView_(new QWidget(containerView_)),
      iconImageView_(new ImageView(frameView_)),
      titleLabel_(new QLabel(frameView_)) {
    containerView_->setBackgroundColor(colorCream());
    setTextAndColor(titleLabel_, "No books on your shelf yet", colorDimGray());
    titleLabel_->setFont(appFont(16, FontStyle::Regular));
    titleLabel_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    iconImageView_->setImageNamed("ic_empty");
    iconImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    layoutContent();
}

void EmptyView::layoutContent() {
    containerView_->setGeometry(rect());
    const QSize label = titleLabel_->sizeHint();
    // The title's top sits 5 × s above the icon's bottom: the two overlap a little.
    const int titleTop = kIconSize - scaledPx(5);
    // The frame is as wide as the wider of icon and caption. For example, a 200 × 20 caption at s
    // = 1 gives titleTop 55 and a 200 × 75 frame, placed at (50, 62) in a 300 × 200 view.
    const int frameWidth = std::max(kIconSize, label.width());
    const int frameHeight = titleTop + label.height();
    frameView_->setGeometry((width() - frameWidth) / 2, (height() - frameHeight) / 2, frameWidth, frameHeight);
    // Centres the icon horizontally over the caption within the frame.
    iconImageView_->setGeometry((frameWidth - kIconSize) / 2, 0, kIconSize, kIconSize);
    titleLabel_->setGeometry(0, titleTop, frameWidth, label.height());
}

void EmptyView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

}  // namespace vireloom
