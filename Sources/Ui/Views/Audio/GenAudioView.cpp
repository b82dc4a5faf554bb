/*
 * Lays out the no-audio bar and forwards its taps. The two chapter arrows sit at the left and
 * right edges, vertically centred. The generate button is 255 wide, centred and as tall as the
 * bar. Each button's taps are throttled and passed to the matching public std::function, which the
 * owner assigns after construction. The subscriptions are held in disposeBag_, so they end when
 * the view is destroyed.
 */
#include "GenAudioView.h"

#include <QLabel>
#include <QPointer>
#include <cmath>

#include "Components/Others/MainButton.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"

namespace vireloom {

GenAudioView::GenAudioView(QWidget* parent)
    : QWidget(parent),
      backButton_(new SymbolButton(this)),
      genAudioButton_(new MainButton(this)),
      nextButton_(new SymbolButton(this)) {
    backButton_->setSymbol(AppImage::named("ic_back"), scaledPx(35));
    nextButton_->setSymbol(AppImage::named("ic_next"), scaledPx(35));
    nameIconButton(backButton_, "Previous chapter");
    nameIconButton(nextButton_, "Next chapter");
    // Title first, the icon 8 after its end.
    genAudioButton_->setTextWithIcon("Generate Audio", colorOffWhite(), AppImage::named("ic_listen"), colorInk(), -8);
    genAudioButton_->textLeftLabel()->setFont(appFont(18, FontStyle::Bold));

    QPointer<GenAudioView> self(this);
    // The action member is read at tap time, not at subscribe time, so an action assigned after
    // construction still runs. A destroyed view or an unset action makes the tap do nothing.
    auto forward = [self](std::function<void()> GenAudioView::*action) {
        return [self, action](const Unit&) {
            if (self && (self->*action)) (self->*action)();
        };
    };
    throttledTaps(tapStream(backButton_)).subscribe(forward(&GenAudioView::backAction)).disposed(disposeBag_);
    throttledTaps(tapStream(nextButton_)).subscribe(forward(&GenAudioView::nextAction)).disposed(disposeBag_);
    throttledTaps(tapStream(genAudioButton_)).subscribe(forward(&GenAudioView::genAudioAction)).disposed(disposeBag_);
}

void GenAudioView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // For example, a width of 375 puts the button at x = 60, spanning 60 to 315.
    genAudioButton_->setGeometry((width() - 255) / 2, 0, 255, height());
    const int b = scaledPx(35);
    // This centres the arrow vertically: with a height of 60 and b = 35, y = 30 - 17 = 13.
    const int y = height() / 2 - b / 2;
    backButton_->setGeometry(0, y, b, b);
    nextButton_->setGeometry(width() - b, y, b, b);
}

}  // namespace vireloom
