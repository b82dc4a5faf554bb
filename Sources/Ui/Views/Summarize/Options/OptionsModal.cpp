/*
 * Builds the options sheet: format, length and tone sections and a language button in a scrolling
 * content area, a footer with Start, and a loading overlay over everything. The section and
 * language buttons open pickers with the sheet as their delegate. Start creates a SummaryBookFlow
 * once and runs it; the flow reports back through the SummaryBookDisplay methods, which drive the
 * overlay, the error popup and the final hand-off to the delegate. setupViews must run before
 * setupRx, which uses the widgets it creates. When the stored guide flag is set, an overlay copies
 * Start and stores the example book instead.
 */
#include "OptionsModal.h"

#include <QEvent>
#include <QLabel>
#include <algorithm>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/SpotlightOverlay.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/Anchors.h"
#include "Framework/TapStream.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/SummaryBookFlow.h"
#include "Views/Summarize/GuideSummarizingViewController.h"
#include "Views/Summarize/OptionViews/FormatView.h"
#include "Views/Summarize/OptionViews/LengthView.h"
#include "Views/Summarize/OptionViews/LoadingView.h"
#include "Views/Summarize/OptionViews/SelectButton.h"
#include "Views/Summarize/OptionViews/ToneView.h"
#include "Views/Summarize/Popups/LanguagePopup.h"
#include "Views/Summarize/Popups/LengthPopup.h"
#include "Views/Summarize/Popups/TonePopup.h"

namespace vireloom {

namespace {

// Start pressed while a large library still loads: the new book joins it once it is in.
const QString kWaitingForLibrary = "Your library is still loading. Your book is added as soon as it is in.";

// Returns the first entry whose id matches, or end() when none does.
template <class List>
auto findId(const List& list, const std::string& id) {
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.id == id; });
}

}  // namespace

QWidget* OptionsModal::guideBgView() const { return guideBgView_; }

// Binds to the shared store for the sheet's whole life; every stored choice is read from it when
// needed.
OptionsModal::OptionsModal() : userdefault_(UserDefaultService::shared()) {}

// Needs the sheet to be owned by a shared_ptr; callbacks hold this weak pointer so that they do
// nothing once the sheet is gone.
std::weak_ptr<OptionsModal> OptionsModal::weakSelf() {
    return std::static_pointer_cast<OptionsModal>(shared_from_this());
}

// Null until setupViews has created the sections.
SelectButton* OptionsModal::toneSelectButton() { return toneView_ ? toneView_->selectButton() : nullptr; }
SelectButton* OptionsModal::lengthSelectButton() { return lengthView_ ? lengthView_->selectButton() : nullptr; }
SelectButton* OptionsModal::languageSelectButton() { return languageButton_; }

void OptionsModal::setupViews() {
    BaseViewController::setupViews();
    setModalInPresentation(true);
    QWidget* root = view();

    scrollView_ = new QWidget(root);
    contentView_ = new QWidget(scrollView_);
    ScreenHeader* header = screenHeader();
    header->setParent(root);
    header->setupHeader("Options", false, true);
    header->show();

    formatView_ = new FormatView(contentView_);
    lengthView_ = new LengthView(contentView_);
    toneView_ = new ToneView(contentView_);
    languageLabel_ = new QLabel("Language", contentView_);
    languageLabel_->setTextFormat(Qt::PlainText);
    languageLabel_->setFont(appFont(18, FontStyle::Bold));
    setTextColor(languageLabel_, colorNearBlack());
    languageButton_ = new SelectButton(contentView_);
    // Shown until refreshOptionLabels finds the stored language in the remote country list.
    languageButton_->textLabel()->setText("Friendly");
    languageButton_->iconImage()->setImageNamed("ic_open");
    languageButton_->iconImage()->setContentMode(ImageView::ContentMode::aspectFit);

    footerView_ = new QWidget(root);
    fillBackground(footerView_, colorCream());
    lineView_ = new QWidget(footerView_);
    fillBackground(lineView_, withAlpha(colorNearBlack(), 0.2));
    nextButton_ = new MainButton(footerView_);
    nextButton_->setCenterText("Start Explore", colorOffWhite(), colorInk(), 18);
    setCornerRadius(nextButton_, 30);

    // Made after the other root children so that it lies above them; it starts hidden with a
    // stopped spinner.
    loadingOpenSearchBookView_ = new LoadingView(root);
    loadingOpenSearchBookView_->setBackgroundColor(withAlpha(colorCream(), 0.8));
    loadingOpenSearchBookView_->loadingSearchIndicator()->stopAnimating();
    loadingOpenSearchBookView_->hide();
    // The error popup lies above the loading overlay.
    placePopups();

    Anchors(header).horizontalEdges(root);
    Anchors(header).height(scaled(50));
    Anchors(header).top(topOf(root), scaled(15));
    Anchors(scrollView_).top(bottomOf(header));
    Anchors(scrollView_).horizontalEdges(root);
    // The content area takes whatever height is left between the header and the footer.
    Anchors(scrollView_).bottom(topOf(footerView_));
    Anchors(contentView_).edges(scrollView_);
    // Sections stack downward: format 16 below the top, then length, tone and the language row,
    // each scaled(20) below the one above, each section 91 high.
    Anchors(formatView_).top(topOf(contentView_), 16);
    Anchors(formatView_).horizontalEdges(contentView_);
    Anchors(formatView_).height(91);
    Anchors(lengthView_).top(bottomOf(formatView_), scaled(20));
    Anchors(lengthView_).horizontalEdges(contentView_);
    Anchors(lengthView_).height(91);
    Anchors(toneView_).top(bottomOf(lengthView_), scaled(20));
    Anchors(toneView_).horizontalEdges(contentView_);
    Anchors(toneView_).height(91);
    Anchors(languageLabel_).top(bottomOf(toneView_), scaled(20));
    Anchors(languageLabel_).left(leftOf(contentView_), scaled(16));
    Anchors(languageButton_).top(bottomOf(languageLabel_), scaled(12));
    Anchors(languageButton_).horizontalEdges(contentView_, scaled(16));
    Anchors(languageButton_).height(54);
    Anchors(footerView_).horizontalEdges(root);
    Anchors(footerView_).bottom(bottomOf(root));
    Anchors(footerView_).height(scaled(123));
    Anchors(lineView_).top(topOf(footerView_));
    Anchors(lineView_).horizontalEdges(footerView_);
    Anchors(lineView_).height(1);
    Anchors(nextButton_).horizontalEdges(footerView_, scaled(20));
    Anchors(nextButton_).height(60);
    Anchors(nextButton_).bottom(bottomOf(footerView_), -scaled(15));
    Anchors(loadingOpenSearchBookView_).edges(root);
    pinToWindow(footerView_);
    // Runs after all the widgets exist, since it writes into every section.
    refreshOptionLabels();
}

// Dereferences the widgets created in setupViews, so it must run after them.
void OptionsModal::setupRx() {
    BaseViewController::setupRx();
    bindErrorPopupActions();
    auto weak = weakSelf();
    auto main = sharedSchedulers().main;
    tapStream(screenHeader()->closeButton()).observeOn(main).subscribe([weak](const Unit&) {
        if (auto self = weak.lock()) self->dismiss(true);
    }).disposed(disposeBag_);
    // The section buttons deliver through tapButtonAction, which their section already throttles;
    // the close, language and Start buttons are subscribed directly here.
    lengthView_->tapButtonAction = [weak] {
        if (auto self = weak.lock()) self->openLengthPopup();
    };
    toneView_->tapButtonAction = [weak] {
        if (auto self = weak.lock()) self->openTonePopup();
    };
    tapStream(languageButton_).observeOn(main).subscribe([weak](const Unit&) {
        if (auto self = weak.lock()) self->openLanguagePopup();
    }).disposed(disposeBag_);
    tapStream(nextButton_).observeOn(main).subscribe([weak](const Unit&) {
        if (auto self = weak.lock()) self->checkTokenAndStart();
    }).disposed(disposeBag_);
}

void OptionsModal::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Shown only when the store's guide flag is set; the event filter keeps the copy of Start
    // aligned if the layout moves it later.
    if (userdefault_.isShowGuide()) showGuideOverlay();
}

// A stored id missing from its remote list leaves that label as it was, for example "Quick" or
// "Friendly". The language row shows the entry's language, not its title.
void OptionsModal::refreshOptionLabels() {
    auto& remote = RemoteConfigManagerImpl::shared();
    formatView_->selectFormat(userdefault_.optionsSum().sumFormat);
    const auto lengths = remote.lengthListValue();
    if (auto it = findId(lengths, userdefault_.optionsSum().sumLength); it != lengths.end())
        lengthView_->selectButton()->textLabel()->setText(QString::fromStdString(it->title));
    const auto tones = remote.toneListValue();
    if (auto it = findId(tones, userdefault_.optionsSum().tone); it != tones.end())
        toneView_->selectButton()->textLabel()->setText(QString::fromStdString(it->title));
    const auto countries = remote.countryListValue();
    if (auto it = findId(countries, userdefault_.optionsSum().language); it != countries.end())
        languageButton_->textLabel()->setText(QString::fromStdString(it->language));
}

namespace {

// Presents one picker next to `button`, on the stored id, with the modal as its delegate.
template <class Popup, class Delegate>
void presentPicker(const std::shared_ptr<OptionsModal>& modal, QWidget* button, const std::string& storedId,
                   void (Popup::*setId)(const std::string&)) {
    // Presented without animation; the source rect is the button's top-left in window coordinates
    // with the button's size, so the picker can sit next to it.
    auto popup = std::make_shared<Popup>();
    popup->setModalPresentationStyle(ModalPresentationStyle::custom);
    popup->setModalTransitionStyle(ModalTransitionStyle::crossDissolve);
    popup->setSourceRect(QRectF(button->mapTo(button->window(), QPoint(0, 0)), QSizeF(button->size())));
    ((*popup).*setId)(storedId);
    // The sheet implements all three picker delegate interfaces, so the cast matches whichever
    // popup is made.
    popup->setDelegate(std::static_pointer_cast<Delegate>(modal));
    modal->present(popup, false);
}

}  // namespace

void OptionsModal::openLengthPopup() {
    // The lock gives a shared_ptr to this same object; the picker opens on the currently stored
    // length id.
    presentPicker<LengthPopup, LengthPopupDelegate>(weakSelf().lock(), lengthView_->selectButton(),
                                                    userdefault_.optionsSum().sumLength, &LengthPopup::setIdLength);
}

void OptionsModal::openTonePopup() {
    presentPicker<TonePopup, TonePopupDelegate>(weakSelf().lock(), toneView_->selectButton(),
                                                userdefault_.optionsSum().tone, &TonePopup::setIdTone);
}

void OptionsModal::openLanguagePopup() {
    presentPicker<LanguagePopup, LanguagePopupDelegate>(weakSelf().lock(), languageButton_,
                                                        userdefault_.optionsSum().language, &LanguagePopup::setIdLanguage);
}

void OptionsModal::setLoading(bool on) {
    // Loading and waiting are kept apart so that one ending does not hide the overlay while the
    // other still holds it. Example: both set, then loading cleared, and the overlay stays with
    // its caption.
    loading_ = on;
    showLoadingOverlay();
}

void OptionsModal::setWaitingForLibrary(bool on) {
    waitingForLibrary_ = on;
    // An empty caption hides the caption label.
    loadingOpenSearchBookView_->setCaption(on ? kWaitingForLibrary : QString());
    showLoadingOverlay();
}

void OptionsModal::showLoadingOverlay() {
    auto* indicator = loadingOpenSearchBookView_->loadingSearchIndicator();
    // Raise order matters: the overlay goes up first, then the error popup and then the guide
    // overlay, so the last one raised ends up on top.
    if (loading_ || waitingForLibrary_) {
        indicator->startAnimating();
        loadingOpenSearchBookView_->show();
        loadingOpenSearchBookView_->raise();
        if (errorPopup()->isVisible()) errorPopup()->raise();
        if (guideBgView_ && guideBgView_->isVisible()) guideBgView_->raise();
    } else {
        indicator->stopAnimating();
        loadingOpenSearchBookView_->hide();
    }
}

void OptionsModal::checkTokenAndStart() {
    // The flow is made on the first Start and reused; it reports to this sheet as its display.
    if (!flow_) {
        auto self = std::static_pointer_cast<OptionsModal>(shared_from_this());
        flow_ = std::make_shared<SummaryBookFlow>(std::static_pointer_cast<SummaryBookDisplay>(self));
    }
    // bookSearch and cover are read on every start, so values set after the flow was made are
    // used.
    flow_->start(bookSearch, cover);
}

void OptionsModal::showErrorPopup() { BaseViewController::showErrorPopup(); }

void OptionsModal::bookCreated(const BookModel& book) {
    // The sheet is dismissed before the delegate hears of the book, and the book is always
    // reported as new.
    dismiss(true);
    if (delegate) delegate->optionsModalDidCreateBook(book, true);
}

void OptionsModal::showGuideOverlay() {
    // guideBgView_ is a QPointer, so it is null again once the overlay is destroyed, and a later
    // call can build a fresh one.
    if (guideBgView_) return;
    QWidget* root = view();
    auto* overlay = SpotlightOverlay::overScreen(root);
    guideBgView_ = overlay;
    guideButton_ = new MainButton(overlay);
    guideButton_->setCenterText("Start Explore", colorOffWhite(), colorInk(), 18);
    setCornerRadius(guideButton_, 30);
    guideHand_ = overlay->addHand(colorOffWhite());
    // The overlay's button lies exactly over Start, wherever layout puts it.
    nextButton_->installEventFilter(this);
    overlay->installEventFilter(this);
    overlay->showOnTop();
    placeGuideButton();

    auto weak = weakSelf();
    // Throttled, so a quick double tap stores and presents the example only once.
    throttledTaps(tapStream(guideButton_)).subscribe([weak](const Unit&) {
        if (auto self = weak.lock()) self->startGuideSample();
    }).disposed(disposeBag_);
}

void OptionsModal::placeGuideButton() {
    // Nothing to place before the guide overlay and its button exist.
    if (!guideBgView_ || !guideButton_) return;
    const QRect start(nextButton_->mapTo(view(), QPoint(0, 0)), nextButton_->size());
    // Start's frame goes from the sheet's coordinates into the overlay's, which need not share an
    // origin.
    const QRect inOverlay(guideBgView_->mapFrom(view(), start.topLeft()), start.size());
    guideButton_->setGeometry(inOverlay);
    // Below the button's lower edge, but never past the sheet's bottom: there it rises onto the button.
    const int handTop = std::min(inOverlay.bottom() + 1 - 10, guideBgView_->height() - 40 - 8);
    // A 40-point square whose right side sits 40 points in from the button's right edge.
    guideHand_->setGeometry(inOverlay.right() + 1 - 40 - 40, handTop, 40, 40);
}

bool OptionsModal::eventFilter(QObject* watched, QEvent* event) {
    // Only size and position changes of Start or the overlay move the copy; every event still
    // reaches the base filter.
    if ((watched == nextButton_ || watched == guideBgView_) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeGuideButton();
    return BaseViewController::eventFilter(watched, event);
}

void OptionsModal::startGuideSample() {
    const auto book = SummaryBookFlow::storeGuideExampleBook();
    // With no example book stored, nothing changes and the overlay stays.
    if (!book) return;
    if (guideBgView_) guideBgView_->hide();
    auto weak = weakSelf();
    // The guided screen is presented from the completion, after the sheet has gone; the book is
    // captured by value.
    dismiss(true, [weak, book = *book] {
        if (auto self = weak.lock()) self->presentGuideSummarizing(book);
    });
}

void OptionsModal::presentGuideSummarizing(const BookModel& book) {
    // Without a presenting screen, the guided screen is not shown.
    if (!delegateGuide) return;
    delegateGuide->present(GuideSummarizingViewController::make(book), true);
}

}  // namespace vireloom
