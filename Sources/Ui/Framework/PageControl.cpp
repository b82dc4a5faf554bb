/*
 * Draws a centered row of round dots, one per page, with the current page's dot in its own color;
 * each setter repaints.
 */
#include "PageControl.h"

#include <QPainter>
#include <algorithm>

namespace vireloom {

namespace {
constexpr double kDot = 8;
constexpr double kGap = 8;
}  // namespace

PageControl::PageControl(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // Shrinking the count pulls the current page back into range: at page 4 of 5, setting 3 pages
    // leaves page 2; zero pages gives page 0.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    update();
}

void PageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color) {
    currentColor_ = color;
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor& color) {
    otherColor_ = color;
    update();
}

void PageControl::paintEvent(QPaintEvent*) {
    if (pages_ == 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Three pages span 3*8 + 2*8 = 40 points; halving the spare width centers them, starting left
    // of zero when the widget is narrower.
    const double total = pages_ * kDot + (pages_ - 1) * kGap;
    double x = (width() - total) / 2;
    const double y = (height() - kDot) / 2;
    for (int i = 0; i < pages_; ++i, x += kDot + kGap) {
        painter.setBrush(i == current_ ? currentColor_ : otherColor_);
        painter.drawEllipse(QRectF(x, y, kDot, kDot));
    }
}

}  // namespace vireloom
