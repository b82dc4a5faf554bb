/*
 * Builds the display-settings sheet from the stored options, which are read once at construction.
 * setupViews stacks the header, the swatches, the size and brightness sliders, and the font
 * buttons. setupRx then wires the sliders, the swatch taps and the reading-mode observer. Size and
 * font changes are stored through DetailViewModel and sent to adjustDelegate, and brightness goes
 * to the brightness provider. Choosing a mode writes it to the model manager and rebuilds the font
 * buttons in that mode's theme. setupRx uses views that setupViews creates, so it must run
 * afterwards.
 */
#include "SizeTextModal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <algorithm>

#include "Components/Header/ModalHeader.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Platform/BrightnessProvider.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/DetailViewModel.h"
#include "Views/Detail/AdjustTextDelegate.h"
#include "Views/Detail/BrightnessSliderView.h"
#include "Views/Detail/FontSizeView.h"
#include "Views/Detail/FontTextButton.h"
#include "Views/Detail/ReaderSlider.h"
#include "Views/Detail/ReadingModeView.h"

namespace vireloom {

// Initialisation follows declaration order: userDefault_ is bound before the four fields that read
// options from it.
SizeTextModal::SizeTextModal()
    : detailViewModel_(std::make_shared<DetailViewModel>()),
      userDefault_(UserDefaultService::shared()),
      sizeText_(static_cast<int>(userDefault_.readOption().textSize)),
      brightness_(userDefault_.readOption().brightness),
      fontText_(static_cast<int>(userDefault_.readOption().textFont)),
      bgColor_(QString::fromStdString(userDefault_.readOption().bgColor)),
      background_(colorCream()) {}

SizeTextModal::~SizeTextModal() = default;

void SizeTextModal::setupViews() {
    QWidget* root = view();
    // The cream fill lasts only until applyReadingMode paints the page colour of the mode.
    fillBackground(root, background_);
    ModalHeader* header = modalHeader();
    header->setParent(root);
    header->titleLabel()->setText("Display Settings");
    header->show();
    readingModeView_ = new ReadingModeView(root);
    fontSizeView_ = new FontSizeView(root);
    brightnessSliderView_ = new BrightnessSliderView(root);
    titleFontStyleLabel_ = new QLabel(root);
    titleFontStyleLabel_->setTextFormat(Qt::PlainText);
    titleFontStyleLabel_->setFont(appFont(18, FontStyle::Bold));
    setTextAndColor(titleFontStyleLabel_, "Font Style", colorNearBlack());
    buttonStackView_ = new QWidget(root);
    buttonLayout_ = new QHBoxLayout(buttonStackView_);
    buttonLayout_->setContentsMargins(0, 0, 0, 0);
    buttonLayout_->setSpacing(12);

    Anchors(header).top(topOf(root));
    Anchors(header).horizontalEdges(root);
    Anchors(header).height(header->sizeHint().height());
    Anchors(readingModeView_).top(bottomOf(header), 20);
    Anchors(readingModeView_).horizontalEdges(root);
    Anchors(fontSizeView_).top(bottomOf(readingModeView_), 25);
    Anchors(fontSizeView_).horizontalEdges(root);
    // Only some gaps are scaled, while the ones above stay fixed at 20 and 25.
    Anchors(brightnessSliderView_).top(bottomOf(fontSizeView_), scaled(25));
    Anchors(brightnessSliderView_).horizontalEdges(root);
    Anchors(titleFontStyleLabel_).top(bottomOf(brightnessSliderView_), scaled(25));
    Anchors(titleFontStyleLabel_).left(leftOf(root), 20);
    Anchors(buttonStackView_).top(bottomOf(titleFontStyleLabel_), scaled(8));
    Anchors(buttonStackView_).centerX(centerXOf(root));
    Anchors(buttonStackView_).height(scaled(140));
    // The width is 3 × 112 + 2 × 12 = 360: three buttons and two gaps that match setSpacing(12). A
    // fourth entry in buttonArr would need this changed.
    Anchors(buttonStackView_).width(3 * 112 + 2 * 12);
    for (QWidget* w : {static_cast<QWidget*>(readingModeView_), static_cast<QWidget*>(fontSizeView_),
                       static_cast<QWidget*>(brightnessSliderView_), static_cast<QWidget*>(titleFontStyleLabel_),
                       buttonStackView_})
        w->show();

    // The buttons are built before the stored settings are applied, and both steps run before
    // setupRx installs the slider handlers.
    setupFontButtons(bgColor_);
    applyStoredSettings();
}

double SizeTextModal::shortFormHeight() const {
    // The rows above the font buttons run a little taller than their design heights, and the
    // buttons keep their 140 at any width: 30 more than the other sheets keeps the row whole.
    return ModalBaseViewController::shortFormHeight() + 30;
}

void SizeTextModal::applyStoredSettings() {
    fontSizeView_->sizeSlider()->setValue(static_cast<float>(sizeText_));
    brightnessSliderView_->brightnessSlider()->setValue(brightness_);
    // The stored brightness is pushed to the screen as soon as the sheet opens, not only when the
    // slider moves.
    brightnessProvider().setBrightness(brightness_);
    // A stored mode that is not in the row leaves no swatch selected.
    readingModeView_->selectColorMode(bgColor_);
}

void SizeTextModal::setupRx() {
    QPointer<SizeTextModal> self(this);
    // The handlers hold a QPointer, so a slider event after the sheet is gone does nothing.
    fontSizeView_->sizeSlider()->valueChanged = [self](float value) {
        if (self) self->sizeSliderMoved(value);
    };
    brightnessSliderView_->brightnessSlider()->valueChanged = [self](float value) {
        if (self) self->applyBrightness(value);
    };
    // The sliders start at the stored values, which the reader shows already: only a size off the snap
    // points is stored and applied, snapped.
    lastSnappedSize_ = static_cast<float>(sizeText_);
    sizeSliderMoved(fontSizeView_->sizeSlider()->value());
    observeReadingMode(detailViewModel_->modelManager, this, [this](const QString& mode) { applyReadingMode(mode); })
        .disposed(disposeBag_);
    readingModeView_->onClickItem = [self](const QString& mode) {
        if (self) self->selectReadingMode(mode);
    };
}

void SizeTextModal::sizeSliderMoved(float value) {
    // The slider is always set back to the snapped value, even when the snapped size is the same
    // as before.
    const float snapped = DetailViewModel::snapFontSize(value, snapPoints);
    fontSizeView_->sizeSlider()->setValue(snapped);
    // Moves that stay on the same snap point neither store nor tell the reader.
    if (snapped == lastSnappedSize_) return;
    lastSnappedSize_ = snapped;
    applyFontSize(snapped);
}

void SizeTextModal::applyFontSize(float value) {
    // The float is truncated, so a snapped 18.0 becomes 18.
    const int size = static_cast<int>(value);
    detailViewModel_->storeTextSize(size);
    sizeText_ = size;
    tellReader(sizeText_, fontText_);
}

void SizeTextModal::applyBrightness(float value) {
    // The screen's brightness changes no text: the reader keeps its pages.
    if (value == brightness_) return;
    detailViewModel_->storeBrightness(value);
    brightness_ = value;
    brightnessProvider().setBrightness(value);
}

void SizeTextModal::tellReader(int size, int font) {
    // If the delegate has expired, the call is dropped, while the value is already stored.
    if (auto delegate = adjustDelegate.lock()) delegate->adjustText(size, font);
}

// A name that is no mode shows the buttons in the light look.
const ReaderTheme& SizeTextModal::fontButtonTheme(const QString& mode) {
    const ReaderTheme* theme = readerThemeNamed(mode);
    // The light theme comes back for any name with no theme.
    return theme ? *theme : readerTheme(ReadingMode::light);
}

void SizeTextModal::selectFontStyle(int index, const QString& mode, FontTextButton* tapped) {
    // Tapping the font already chosen only redraws the buttons. Nothing is stored and the reader
    // is not told.
    if (index != fontText_) {
        tellReader(sizeText_, index);
        fontText_ = index;
        detailViewModel_->storeTextFont(index);
    }
    const ReaderTheme& theme = fontButtonTheme(mode);
    // Every button is cleared first, so exactly one shows as tapped. tapped is null if its button
    // was already deleted.
    for (FontTextButton* button : buttons_) button->applyTapped(false, theme);
    if (tapped) tapped->applyTapped(true, theme);
}

void SizeTextModal::selectReadingMode(const QString& mode) {
    bgColor_ = mode;
    // bgColor_ must change before the rebuild so the new buttons and later rebuilds use this mode.
    detailViewModel_->modelManager.setReadingMode(mode.toStdString());
    setupFontButtons(mode);
}

void SizeTextModal::setupFontButtons(const QString& mode) {
    // The old buttons leave the layout and hide at once, but are only deleted later by the event
    // loop.
    for (FontTextButton* button : buttons_) {
        buttonLayout_->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    buttons_.clear();
    QPointer<SizeTextModal> self(this);
    for (int index = 0; index < buttonArr.size(); ++index) {
        auto* button = new FontTextButton(buttonStackView_);
        // The button whose index equals fontText_ starts out chosen.
        button->configure(index, buttonArr.at(index), index == fontText_, fontButtonTheme(mode));
        buttonLayout_->addWidget(button);
        buttons_.push_back(button);
        button->show();
        QPointer<FontTextButton> tapped(button);
        // Not throttled: every tap acts.
        connect(button, &QAbstractButton::clicked, this, [self, index, mode, tapped] {
            if (self) self->selectFontStyle(index, mode, tapped.data());
        });
    }
}

void SizeTextModal::applyReadingMode(const QString& mode) {
    // The sub-views are recoloured before the lookup below, so they change even when this function
    // stops at the missing theme.
    modalHeader()->applyReadingMode(mode);
    readingModeView_->applyModeTitleColor(mode);
    fontSizeView_->applyReadingMode(mode);
    brightnessSliderView_->applyReadingMode(mode);
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    // background_ keeps the page colour so backgroundColor() reports the colour actually shown.
    background_ = theme->page;
    fillBackground(view(), background_);
    setTextColor(titleFontStyleLabel_, theme->text);
}

}  // namespace vireloom
