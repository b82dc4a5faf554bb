/*
 * Builds the rating card widget and connects its taps to the owner's callbacks. The constructor
 * runs three steps in turn. setupRatingViews styles the backdrop button, the card, the labels and
 * the buttons. layoutRatingViews stretches the backdrop over the whole widget, centres the card
 * vertically, and stacks a scrolling column of words above the two buttons. bindRatingButtons
 * turns each button's throttled taps into a call of the matching std::function member.
 */
#include "RatingPopup.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <cmath>

#include "Components/Others/ImageView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/CardBody.h"
#include "Components/Popup/PopupLayout.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"

namespace vireloom {

namespace {

// A row that centres `widget` or keeps it `inset` from both sides.
QBoxLayout* row(QWidget* widget, int inset, bool centred) {
    // The layout is returned without a parent; the column that adds it takes ownership under Qt's
    // layout rules.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(inset, 0, inset, 0);
    // A centred widget keeps its own width. An uncentred one stretches to the row less both
    // insets, so the confirm button gets the card's width minus 2 × scaledPx(35).
    if (centred) layout->addWidget(widget, 0, Qt::AlignHCenter);
    else layout->addWidget(widget);
    return layout;
}
}  // namespace

RatingPopup::RatingPopup(QWidget* parent)
    : QWidget(parent),
      opacityButton_(new SymbolButton(this)),
      frameView_(new RoundedView(this)),
      iconImageView_(new ImageView(frameView_)),
      thankLabel_(new QLabel(frameView_)),
      desLabel_(new QLabel(frameView_)),
      confirmButton_(new MainButton(frameView_)),
      nothanksButton_(new QPushButton(frameView_)) {
    setupRatingViews();
    layoutRatingViews();
    bindRatingButtons();
}

void RatingPopup::setupRatingViews() {
    // There is no symbol, only 80% black, so the button works as a dimmed, tappable backdrop
    // behind the card.
    opacityButton_->setSymbol(std::nullopt, 0, withAlpha(Qt::black, 0.8));
    markDimmedLayer(this, opacityButton_);
    frameView_->setBackgroundColor(colorCream());
    setCornerRadius(frameView_, 34);

    iconImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    iconImageView_->setImageNamed("rating_stars");

    thankLabel_->setTextFormat(Qt::PlainText);
    thankLabel_->setFont(appFont(30, FontStyle::Bold));
    setTextAndColor(thankLabel_, "Help Us Grow", colorNearBlack());

    desLabel_->setTextFormat(Qt::PlainText);
    desLabel_->setFont(appFont(18, FontStyle::Regular));
    desLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    desLabel_->setWordWrap(true);
    setTextAndColor(desLabel_, "Show your love by giving us\na review on the Appstore", colorNearBlack());

    confirmButton_->setCenterText("OK, sure", colorOffWhite(), colorInk(), 18);

    QFont underlined = appFont(15, FontStyle::Regular);
    underlined.setUnderline(true);
    nothanksButton_->setFont(underlined);
    nothanksButton_->setText("No, thanks");
    nothanksButton_->setFlat(true);
    nothanksButton_->setCursor(Qt::PointingHandCursor);
    nothanksButton_->setStyleSheet("QPushButton { border: none; background: transparent; color: #5B5B5B; padding: 0; }");
}

void RatingPopup::layoutRatingViews() {
    Anchors(opacityButton_).edges(this);
    // The backdrop is a sibling covering the whole popup. Raising the card keeps it above the
    // backdrop, so card taps do not fall through to the hide action.
    frameView_->raise();
    // Only the card's sides are tied to the popup (scaled(46) in from each). Its vertical place is
    // the centre line, and its height is handled at the end of this method.
    Anchors(frameView_).horizontalEdges(this, scaled(46));
    Anchors(frameView_).centerY(centerYOf(this));

    iconImageView_->setFixedSize(scaledPx(190), scaledPx(40));
    confirmButton_->setFixedHeight(60);
    nothanksButton_->setFixedHeight(scaledPx(18));

    // The words above the buttons scroll in a window too short for the whole card.
    auto* words = new QWidget;
    auto* wordsColumn = new QVBoxLayout(words);
    wordsColumn->setContentsMargins(0, 0, 0, 0);
    wordsColumn->setSpacing(0);
    wordsColumn->addLayout(row(thankLabel_, 0, true));
    wordsColumn->addSpacing(scaledPx(20));
    wordsColumn->addLayout(row(iconImageView_, 0, true));
    wordsColumn->addSpacing(scaledPx(20));
    wordsColumn->addLayout(row(desLabel_, 0, false));
    // The words column goes into a CardBody parented to the card, and the body, not the words, is
    // what the card's column holds.
    auto* body = new CardBody(words, frameView_);

    auto* column = new QVBoxLayout(frameView_);
    column->setContentsMargins(0, scaledPx(20), 0, scaledPx(20));
    column->setSpacing(0);
    column->addWidget(body);
    column->addSpacing(scaledPx(20));
    column->addLayout(row(confirmButton_, scaledPx(35), false));
    column->addSpacing(scaledPx(15));
    column->addLayout(row(nothanksButton_, 0, true));
    // The card's height is an anchor starting at 0, handed to the body together with the popup, so
    // it is set from there rather than from the column's natural size.
    body->fitCard(this, Anchors(frameView_).height(0));
}

void RatingPopup::bindRatingButtons() {
    // The QPointer turns null when the popup is destroyed, so a tap delivered late does nothing
    // instead of touching a dead widget.
    QPointer<RatingPopup> self(this);
    // The action member is read at tap time, not at binding time. Actions assigned by the owner
    // after construction therefore still fire, and an empty std::function makes the tap a no-op.
    auto on = [self](std::function<void()> RatingPopup::*action) {
        return [self, action](const Unit&) {
            if (self && (self->*action)) (self->*action)();
        };
    };
    // The subscriptions live in the popup's own disposeBag_, so they end with the popup.
    throttledTaps(tapStream(opacityButton_)).subscribe(on(&RatingPopup::hideRatingAction)).disposed(disposeBag_);
    throttledTaps(tapStream(confirmButton_)).subscribe(on(&RatingPopup::ratingAction)).disposed(disposeBag_);
    throttledTaps(tapStream(nothanksButton_)).subscribe(on(&RatingPopup::nothanksAction)).disposed(disposeBag_);
}

}  // namespace vireloom
