/*
 * Builds a dimming popup with a full-screen tap layer. On top sits a vertically centred frame that
 * holds the card, a bordered exportView_ around the mainView_ content, inside a CardBody, with
 * Share and Save buttons under it. configureShareCard sets and fits the texts, then settles the
 * layouts inside-out. renderCard snapshots mainView_ with square corners, and both buttons hand
 * that image to their callbacks. Taps are throttled, and the reading mode observed on the model
 * manager recolours the whole popup through applyReadingMode.
 */
#include "SaveAndSharePopup.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "Components/Others/LabelFitting.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/CardBody.h"
#include "Components/Popup/PopupLayout.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/DetailViewModel.h"

namespace vireloom {

namespace {

// Every label is plain text, centred and wrapping, and placed in the content area. fromLabel_
// later turns wrapping off.
QLabel* makeLabel(QWidget* parent, int size, FontStyle style, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size, style));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextColor(label, color);
    return label;
}

}  // namespace

// Members are built in declaration order, which this list follows. exportView_ must exist before
// mainView_ is parented to it, and mainView_ must exist before the four labels. exportView_ starts
// without a parent and is handed to the CardBody in setupViews.
SaveAndSharePopup::SaveAndSharePopup(QWidget* parent)
    : QWidget(parent),
      opacityButton_(new SymbolButton(this)),
      frameView_(new RoundedView(this)),
      exportView_(new RoundedView),
      mainView_(new RoundedView(exportView_)),
      nameBookLabel_(makeLabel(mainView_, 30, FontStyle::Bold, colorNearBlack())),
      authorLabel_(makeLabel(mainView_, 16, FontStyle::Regular, colorDimGray())),
      keyIdeaLabel_(makeLabel(mainView_, 18, FontStyle::Regular, colorNearBlack())),
      fromLabel_(makeLabel(mainView_, 15, FontStyle::Regular, colorDimGray())),
      spacingView_(new QWidget(frameView_)),
      shareButton_(new MainButton(frameView_)),
      saveButton_(new MainButton(frameView_)),
      detailViewModel_(DetailViewModel::shared()) {
    // setupViews gives the default colours. applyReadingMode, run by the observer that bindActions
    // sets up, replaces them.
    setupViews();
    bindActions();
}

void SaveAndSharePopup::setupViews() {
    // The button has no image and a fill of 80% black. Anchored to every edge at 232, it is the
    // dimmed layer, and a tap on it reports hidePopupAction.
    opacityButton_->setSymbol(std::nullopt, 0, withAlpha(Qt::black, 0.8));
    markDimmedLayer(this, opacityButton_);
    frameView_->setBackgroundColor(colorLightGray());
    setCornerRadius(frameView_, scaled(25));
    setCornerRadius(exportView_, scaled(22));
    exportView_->setBorder(1, colorOffWhite());
    mainView_->setBackgroundColor(colorCream());
    fromLabel_->setWordWrap(false);
    fromLabel_->setText("made by Quenbury");
    shareButton_->setIconWithText("Share", colorOffWhite(), AppImage::named("icon_share"), colorInk());
    saveButton_->setIconWithText("Save", colorOffWhite(), AppImage::named("ic_save"), colorInk());
    // A radius of 30 on a fixed height of 60 makes each button a pill.
    for (MainButton* button : {shareButton_, saveButton_}) {
        button->textLeftLabel()->setFont(appFont(18, FontStyle::Bold));
        setCornerRadius(button, 30);
        button->setFixedHeight(60);
    }

    Anchors(opacityButton_).edges(this);
    // The frame is inset 26 on each side and centred vertically, so its height comes only from its
    // own column.
    Anchors(frameView_).horizontalEdges(this, scaled(26));
    Anchors(frameView_).centerY(centerYOf(this));
    auto* content = new QVBoxLayout(mainView_);
    content->setContentsMargins(scaledPx(16), scaledPx(16), scaledPx(16), scaledPx(16));
    content->setSpacing(0);
    content->addWidget(nameBookLabel_);
    content->addSpacing(scaledPx(10));
    content->addWidget(authorLabel_);
    content->addSpacing(scaledPx(40));
    content->addWidget(keyIdeaLabel_);
    content->addSpacing(scaledPx(40));
    content->addWidget(fromLabel_, 0, Qt::AlignHCenter);
    auto* holder = new QVBoxLayout(exportView_);
    // The frame's border shows around the content, whose corners follow the frame's on screen.
    holder->setContentsMargins(1, 1, 1, 1);
    // The content's radius is one less than the outer 22, so its corners sit just inside the
    // 1-pixel border set by the margins above.
    setCornerRadius(mainView_, scaled(22) - 1);
    holder->addWidget(mainView_);
    // The content area scrolls in a window too short for the card, as wide as ever (its picture does not
    // change with the window).
    body_ = new CardBody(exportView_, frameView_);
    auto* column = new QVBoxLayout(frameView_);
    column->setContentsMargins(scaledPx(12), scaledPx(12), scaledPx(12), scaledPx(16));
    column->setSpacing(0);
    column->addWidget(body_);
    column->addSpacing(scaledPx(20));
    auto* row = new QHBoxLayout;
    // With 16 - 12 = 4 on each side, the buttons line up 16 from the frame's edges, the same as
    // the content's inner inset.
    row->setContentsMargins(scaledPx(16) - scaledPx(12), 0, scaledPx(16) - scaledPx(12), 0);
    row->setSpacing(0);
    // A 5-pixel gap separates the buttons. With stretch 1 each, they share the rest of the row
    // equally.
    spacingView_->setFixedWidth(scaledPx(5));
    row->addWidget(shareButton_, 1);
    row->addWidget(spacingView_);
    row->addWidget(saveButton_, 1);
    column->addLayout(row);
    // The frame's height is created as a zero constraint and passed to fitCard together with this
    // popup.
    body_->fitCard(this, Anchors(frameView_).height(0));
}

void SaveAndSharePopup::bindActions() {
    // A throttled tap that arrives after the popup is destroyed finds self null and does nothing.
    QPointer<SaveAndSharePopup> self(this);
    throttledTaps(tapStream(opacityButton_))
        .subscribe([self](const Unit&) {
            if (self && self->hidePopupAction) self->hidePopupAction();
        })
        .disposed(disposeBag_);
    throttledTaps(tapStream(saveButton_))
        .subscribe([self](const Unit&) {
            if (!self) return;
            // The image is rendered again on every tap, so it shows the texts and colours current
            // at that moment.
            const QImage image = self->renderCard();
            if (self->actionSave) self->actionSave(image);
        })
        .disposed(disposeBag_);
    throttledTaps(tapStream(shareButton_))
        .subscribe([self](const Unit&) {
            if (!self) return;
            const QImage image = self->renderCard();
            if (self->actionShare) self->actionShare(image);
        })
        .disposed(disposeBag_);
    // Each subscription is held in disposeBag_, a member, so it ends along with the popup.
    observeReadingMode(detailViewModel_->modelManager, this, [this](const QString& mode) { applyReadingMode(mode); })
        .disposed(disposeBag_);
}

QImage SaveAndSharePopup::renderCard() {
    // The picture is the content area alone: square corners, no frame.
    const double radius = cornerRadius(mainView_);
    // The corners are zeroed only for the snapshot and restored right after, so the card on screen
    // never changes.
    setCornerRadius(mainView_, 0);
    const QImage image = asImage(mainView_);
    setCornerRadius(mainView_, radius);
    return image;
}

void SaveAndSharePopup::configureShareCard(const QString& title, const QString& author, const QString& idea) {
    nameBookLabel_->setText(title);
    authorLabel_->setText(author);
    // The idea is wrapped in straight double quotes. An empty idea still shows the two quote
    // marks.
    keyIdeaLabel_->setText("\"" + idea + "\"");
    // The card's text width: the screen less the card's, the frame's and the content's insets.
    const int width = static_cast<int>(scaled(393) - 2 * (scaled(26) + scaled(12) + scaled(16)));
    // The font sizes 30, 16 and 18 repeat the ones given to makeLabel in the constructor, and must
    // change with them.
    fitLabelLines(nameBookLabel_, 30, FontStyle::Bold, 2, true, width);
    fitLabelLines(authorLabel_, 16, FontStyle::Regular, 2, false, width);
    fitLabelLines(keyIdeaLabel_, 18, FontStyle::Regular, 3, true, width);
    // Each frame's height comes from the one inside it: the layouts take the new label heights inside-out,
    // so the card's first showing is as tall as any later one.
    for (QWidget* box : {static_cast<QWidget*>(mainView_), static_cast<QWidget*>(exportView_),
                         static_cast<QWidget*>(frameView_)}) {
        // The order runs from the content to the card to the frame, so each layout measures
        // children that are already resized.
        box->updateGeometry();
        if (QLayout* layout = box->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    // body_ is refitted only after the frames have settled, so it sees the card's final height.
    body_->refit();
}

void SaveAndSharePopup::applyReadingMode(const QString& mode) {
    // A name with no theme leaves every colour as it was.
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    frameView_->setBackgroundColor(theme->page);
    exportView_->setBackgroundColor(theme->shareCard);
    mainView_->setBackgroundColor(theme->shareCard);
    // The border takes the text colour, so it follows the mode together with the title and the
    // idea.
    exportView_->setBorder(1, theme->text);
    for (QLabel* label : {nameBookLabel_, keyIdeaLabel_}) setTextColor(label, theme->text);
    for (QLabel* label : {authorLabel_, fromLabel_}) setTextColor(label, theme->caption);
    for (MainButton* button : {shareButton_, saveButton_}) {
        button->setBackgroundColor(theme->fill);
        setTextColor(button->textCenterLabel(), theme->shareButtonText);
        setTextColor(button->textLeftLabel(), theme->shareButtonText);
    }
}

}  // namespace vireloom
