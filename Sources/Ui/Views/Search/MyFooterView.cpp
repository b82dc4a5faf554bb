/*
 * Shows a "Load more" button and, in the same place and size, a rounded loading cover with a
 * spinner inside it. setLoading switches between the two. Taps on the button are delivered on the
 * main scheduler to loadMoreAction. resizeEvent puts both on one rect, centred horizontally and 20
 * scaled units down from the top.
 */
#include "MyFooterView.h"

#include <QPushButton>

#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

MyFooterView::MyFooterView(QWidget* parent)
    : QWidget(parent),
      loadMoreButon_(new QPushButton("Load more", this)),
      loadingView_(new RoundedView(this)),
      loadingSearchIndicator_(new ActivityIndicator(ActivityIndicator::Style::medium, loadingView_)) {
    // The radius is half the 40-unit height set in resizeEvent, so the button and the cover have
    // fully rounded ends.
    const int radius = static_cast<int>(scaled(20));
    loadMoreButon_->setStyleSheet(QString("QPushButton { background: #F0ECE5; color: #212122; border: none;"
                                          " border-radius: %1px; }")
                                      .arg(radius));
    loadMoreButon_->setFont(appFont(16, FontStyle::Regular));
    loadMoreButon_->setCursor(Qt::PointingHandCursor);
    loadingView_->setBackgroundColor(colorBone());
    setCornerRadius(loadingView_, radius);
    loadingView_->hide();
    loadingSearchIndicator_->setColor(colorNearBlack());
    // loadMoreAction is read on each tap, so it can be set after construction. While it is empty,
    // taps do nothing.
    tapStream(loadMoreButon_).observeOn(sharedSchedulers().main).subscribe([this](const Unit&) {
        if (loadMoreAction) loadMoreAction();
    }).disposed(disposeBag_);
}

void MyFooterView::setLoading(bool loading) {
    if (loading) {
        loadingView_->show();
        // raise keeps the cover above the button, so the button cannot be tapped while a page
        // loads.
        loadingView_->raise();
        loadingSearchIndicator_->startAnimating();
    } else {
        loadingSearchIndicator_->stopAnimating();
        loadingView_->hide();
    }
}

void MyFooterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = static_cast<int>(scaled(107));
    const int h = static_cast<int>(scaled(40));
    // At a scale of 1 in a 375-wide footer, the rect is (134, 20, 107, 40).
    const QRect button((width() - w) / 2, static_cast<int>(scaled(20)), w, h);
    loadMoreButon_->setGeometry(button);
    loadingView_->setGeometry(button);
    const int spin = static_cast<int>(scaled(30));
    // These coordinates are relative to loadingView_, the spinner's parent. At a scale of 1 the
    // spinner sits at (38, 5) with a size of 30, which centres it in the cover.
    loadingSearchIndicator_->setGeometry((w - spin) / 2, (h - spin) / 2, spin, spin);
}

}  // namespace vireloom
