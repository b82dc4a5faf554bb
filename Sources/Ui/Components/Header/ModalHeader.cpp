#include "ModalHeader.h"

#include <QLabel>
#include <cmath>

#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Platform/Console.h"
#include "Platform/ScreenMetrics.h"

namespace vireloom {

namespace {
constexpr int kIndicatorWidth = 36;
constexpr int kIndicatorHeight = 5;
int scaled(double value) { return static_cast<int>(std::lround(value * ScreenMetrics::scale())); }
}  // namespace

ModalHeader::ModalHeader(QWidget* parent)
    : QWidget(parent), indicatorView_(new RoundedView(this)), titleLabel_(new QLabel(this)) {
    setupModalHeaderViews();
    layoutModalHeaderViews();
}

void ModalHeader::setupModalHeaderViews() {
    setCornerRadius(indicatorView_, 2.5);
    indicatorView_->setBackgroundColor(withAlpha(colorNearBlack(), 0.2));
    setTextColor(titleLabel_, colorNearBlack());
    titleLabel_->setFont(appFont(18, FontStyle::Bold));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setTextFormat(Qt::PlainText);
}

void ModalHeader::layoutModalHeaderViews() {
    const int indicatorTop = scaled(15);
    indicatorView_->setGeometry((width() - kIndicatorWidth) / 2, indicatorTop, kIndicatorWidth, kIndicatorHeight);
    const int titleTop = indicatorTop + kIndicatorHeight + 10;
    titleLabel_->setGeometry(0, titleTop, width(), std::max(0, height() - titleTop));
}

QSize ModalHeader::sizeHint() const {
    return {scaled(393), scaled(15) + kIndicatorHeight + 10 + titleLabel_->sizeHint().height()};
}

void ModalHeader::applyReadingMode(const QString& mode) {
    if (mode == "dark") {
        setTextColor(titleLabel_, colorOffWhite());
        indicatorView_->setBackgroundColor(colorTextGray());
    } else if (mode == "light") {
        setTextColor(titleLabel_, colorNearBlack());
        indicatorView_->setBackgroundColor(withAlpha(colorNearBlack(), 0.2));
    } else if (mode == "old") {
        setTextColor(titleLabel_, colorNearBlack());
        indicatorView_->setBackgroundColor(colorLinen());
    } else {
        Console::log("out scale " + mode.toStdString());
    }
}

void ModalHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutModalHeaderViews();
}

}  // namespace vireloom
