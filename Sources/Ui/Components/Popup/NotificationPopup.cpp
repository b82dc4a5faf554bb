/*
 * Builds a confirm-or-notice card over a dimmed layer and reports its taps. The constructor
 * creates the widgets, then styles them, lays them out and binds their taps, in that order.
 * `configureForType` and `configure` both go through `fill`, which picks one centred button or the
 * Cancel and accept pair, sets the words, sizes the message font and relayouts the card. Taps go
 * out only through `hidePopupAction` and `acceptAction`.
 */
#include "NotificationPopup.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <QPointer>
#include <QVBoxLayout>

#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/PopupLayout.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/EscapeKey.h"
#include "Framework/TapStream.h"

namespace vireloom {

namespace {

// Every button label is set at size 18 with its own text and background colours.
void styleButton(MainButton* button, const QString& text, const QColor& textColor, const QColor& background) {
    button->setCenterText(text, textColor, background, 18);
}
}  // namespace

NotificationPopup::NotificationPopup(QWidget* parent)
    : QWidget(parent),
      opacityButton_(new SymbolButton(this)),
      frameView_(new RoundedView(this)),
      titleLabel_(new QLabel(frameView_)),
      subtitleLabel_(new QLabel(frameView_)),
      cancelButton_(nullptr),
      acceptButton_(nullptr),
      centerButton_(nullptr),
      buttonRow_(new QWidget(frameView_)) {
    // The buttons are made here rather than in the initializer list because `buttonRow_` is
    // declared after them, so it would still be uninitialized there.
    cancelButton_ = new MainButton(buttonRow_);
    acceptButton_ = new MainButton(buttonRow_);
    centerButton_ = new MainButton(buttonRow_);
    // Styling comes before layout and binding, so the layout sees the final fonts and texts.
    setupPopupViews();
    layoutPopupViews();
    bindPopupButtons();
}

void NotificationPopup::setupPopupViews() {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(18, FontStyle::Bold));
    setTextAndColor(titleLabel_, "Notification", colorNearBlack());
    subtitleLabel_->setTextFormat(Qt::PlainText);
    subtitleLabel_->setFont(appFont(18, FontStyle::Regular));
    setTextColor(subtitleLabel_, colorNearBlack());
    subtitleLabel_->setWordWrap(true);
    subtitleLabel_->setAlignment(Qt::AlignCenter);
    styleButton(centerButton_, "OK", colorOffWhite(), colorNearBlack());
    styleButton(cancelButton_, "Cancel", colorNearBlack(), colorBone());
    cancelButton_->setBorder(1, Qt::black);
    // Only Cancel is marked for `EscapeKey`; the accept and centre buttons are not.
    EscapeKey::markCloseButton(cancelButton_);
    styleButton(acceptButton_, "OK", colorOffWhite(), colorInk());
}

void NotificationPopup::layoutPopupViews() {
    placeDimmedCard(this, opacityButton_, frameView_, scaled(25));

    // The card's height follows its content: title, message and button row, 20 scaled apart.
    auto* column = new QVBoxLayout(frameView_);
    column->setContentsMargins(0, scaledPx(20), 0, scaledPx(20));
    column->setSpacing(scaledPx(20));
    column->addWidget(titleLabel_, 0, Qt::AlignHCenter);
    subtitleLabel_->setContentsMargins(scaledPx(20), 0, scaledPx(20), 0);
    column->addWidget(subtitleLabel_);
    // Unlike the column's spacing and margins, the row height is a fixed 60 that is not passed
    // through `scaledPx`.
    buttonRow_->setFixedHeight(60);
    column->addWidget(buttonRow_);

    // All three buttons share the row. `fill` hides either the centre button or the pair, so they
    // never show together.
    Anchors(cancelButton_).left(leftOf(buttonRow_), scaled(20));
    Anchors(acceptButton_).right(rightOf(buttonRow_), -scaled(20));
    Anchors(centerButton_).centerX(centerXOf(buttonRow_));
    for (MainButton* b : {cancelButton_, acceptButton_, centerButton_}) placeRowButton(b, buttonRow_);
}

void NotificationPopup::bindPopupButtons() {
    // The guard makes a tap that arrives after the popup is gone do nothing. An unset callback is
    // also skipped.
    QPointer<NotificationPopup> self(this);
    auto hide = [self](const Unit&) {
        if (self && self->hidePopupAction) self->hidePopupAction();
    };
    auto accept = [self](const Unit&) {
        if (self && self->acceptAction) self->acceptAction();
    };
    // The dimmed layer and Cancel both report hide. The accept and centre buttons both report
    // accept.
    throttledTaps(tapStream(opacityButton_)).subscribe(hide).disposed(disposeBag_);
    throttledTaps(tapStream(cancelButton_)).subscribe(hide).disposed(disposeBag_);
    throttledTaps(tapStream(acceptButton_)).subscribe(accept).disposed(disposeBag_);
    throttledTaps(tapStream(centerButton_)).subscribe(accept).disposed(disposeBag_);
}

// The type is recorded app-wide before the card is filled.
void NotificationPopup::configureForType(NotificationPopupType type) {
    setCurrentPopupType(type);
    // The accept button shows the label of its type: "OK" again after "Set time" or "Choose sound".
    fill(popupTitle(type), popupMessage(type), isSingleButton(type), "Cancel", acceptLabel(type));
}

// This path always shows the Cancel and accept pair and leaves the recorded type alone.
void NotificationPopup::configure(const QString& title, const QString& message, const QString& cancel, const QString& accept) {
    fill(title, message, false, cancel, accept);
}

void NotificationPopup::fill(const QString& title, const QString& message, bool singleButton, const QString& cancel,
                             const QString& accept) {
    centerButton_->setVisible(singleButton);
    cancelButton_->setVisible(!singleButton);
    acceptButton_->setVisible(!singleButton);
    titleLabel_->setText(title);
    // The font is settled before `relayout`, so the card's height follows the final message size.
    fitMessage(message);
    // Both labels are restyled even when hidden, so words left from an earlier fill do not linger.
    styleButton(cancelButton_, cancel, colorNearBlack(), colorBone());
    styleButton(acceptButton_, accept, colorOffWhite(), colorInk());
    relayout();
}

void NotificationPopup::fitMessage(const QString& message) {
    // A message with line breaks of its own keeps each line whole: when its widest line is wider
    // than the card's text column, the font shrinks until it fits.
    QFont font = appFont(18, FontStyle::Regular);
    // Before the widget has a width, 393 scaled is assumed. In scaled pixels that gives a column
    // of 393 − 2·26 − 2·20 = 301.
    const int popupWidth = width() > 0 ? width() : scaledPx(393);
    const int column = popupWidth - 2 * scaledPx(26) - 2 * scaledPx(20);
    const QStringList lines = message.split('\n');
    auto widestLine = [&lines](const QFont& f) {
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, QFontMetrics(f).horizontalAdvance(line));
        return widest;
    };
    // Only messages with their own line breaks shrink, 1 px at a time down to a floor of 10 px. A
    // single line instead word-wraps at the font's normal size.
    if (lines.size() > 1)
        while (widestLine(font) > column && font.pixelSize() > 10) font.setPixelSize(font.pixelSize() - 1);
    subtitleLabel_->setFont(font);
    subtitleLabel_->setText(message);
}

void NotificationPopup::relayout() { relayoutCard(this, frameView_); }

}  // namespace vireloom
