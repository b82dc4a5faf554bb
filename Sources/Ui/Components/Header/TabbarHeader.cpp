/*
 * Builds a header with a back button, a hidden search button and a fixed title, all set up in the
 * constructor. Each button's throttled taps go to its own callback, onBackAction or
 * onOpenSearchAction. A weak self pointer guards each callback so taps after destruction are
 * dropped. Layout runs once at the end of construction and again on each resize.
 */
#include "TabbarHeader.h"

#include <QLabel>
#include <QPointer>
#include <cmath>

#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/EscapeKey.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"

namespace vireloom {

TabbarHeader::TabbarHeader(QWidget* parent)
    : QWidget(parent), backButton_(new SymbolButton(this)), searchButton_(new SymbolButton(this)), titleLabel_(new QLabel(this)) {
    backButton_->setSymbol(AppImage::named("ic_chevron_left"), 24);
    searchButton_->setSymbol(AppImage::named("ic_magnifying_glass"), 24);
    nameIconButton(backButton_, "Back");
    nameIconButton(searchButton_, "Search");
    EscapeKey::markCloseButton(backButton_);
    // Hidden from the start; its tap subscription below is made regardless of visibility.
    searchButton_->hide();
    setTextAndColor(titleLabel_, "Quenbury", colorNearBlack());
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    titleLabel_->setAlignment(Qt::AlignCenter);

    QPointer<TabbarHeader> self(this);
    throttledTaps(tapStream(backButton_))
        .subscribe([self](const Unit&) {
            if (self && self->onBackAction) self->onBackAction();
        })
        .disposed(disposeBag_);
    throttledTaps(tapStream(searchButton_))
        .subscribe([self](const Unit&) {
            if (self && self->onOpenSearchAction) self->onOpenSearchAction();
        })
        .disposed(disposeBag_);
    // Places the children for whatever size the widget has at construction; resizeEvent takes over
    // afterwards.
    layoutContent();
}

QSize TabbarHeader::sizeHint() const { return {scaledPx(393), scaledPx(50)}; }

void TabbarHeader::layoutContent() {
    const int button = scaledPx(40);
    // Centres the 40 × s buttons vertically; at a height of 50 and s = 1 the top is (50 − 40) / 2
    // = 5.
    const int top = (height() - button) / 2;
    backButton_->setGeometry(scaledPx(16), top, button, button);
    searchButton_->setGeometry(width() - scaledPx(16) - button, top, button, button);
    const int inset = scaledPx(56);
    titleLabel_->setGeometry(inset, 0, std::max(0, width() - 2 * inset), height());
}

void TabbarHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

}  // namespace vireloom
