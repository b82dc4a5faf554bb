/*
 * Runs the full-screen summarising screen. setupViews installs the processing body and starts a
 * SummarizingFlow, which reports progress, failures, finish and close back through this screen's
 * display methods. Header and popup taps are passed to the flow or to the opening screen. Before
 * setupViews there is no flow, so currentPercent answers 0 and the screen counts as active.
 */
#include "SummarizingViewController.h"

#include <QPointer>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/CustomCircularProgressView.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Managers/StoreNotice.h"
#include "ViewModels/SummarizingFlow.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Summarize/SummarizingDelegate.h"
#include "Views/Summarize/SummarizingProcessView.h"
#include "Views/Summarize/WyLoadingLabel.h"

namespace vireloom {

SummarizingViewController::SummarizingViewController() = default;

SummarizingViewController::~SummarizingViewController() = default;

// Made through a shared pointer because setupViews calls shared_from_this; book, isNew and the
// delegate are set here, before setupViews hands them to the flow.
std::shared_ptr<SummarizingViewController> SummarizingViewController::make(BookModel book, bool isNew,
                                                                           std::weak_ptr<SummarizingDelegate> delegate) {
    auto screen = std::make_shared<SummarizingViewController>();
    screen->book = std::move(book);
    screen->isNew = isNew;
    screen->delegate = std::move(delegate);
    screen->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    return screen;
}

double SummarizingViewController::shortestWindowHeight() const {
    // Before setupViews there is no body yet, so the base class's height applies.
    return processView_ ? processView_->leastRootHeight() : BaseViewController::shortestWindowHeight();
}

CustomCircularProgressView* SummarizingViewController::processProgress() const {
    return processView_ ? processView_->processProgress() : nullptr;
}
WyLoadingLabel* SummarizingViewController::processTitleLabel() const {
    return processView_ ? processView_->processTitleLabel() : nullptr;
}
QLabel* SummarizingViewController::processSubTitleLabel() const {
    return processView_ ? processView_->processSubTitleLabel() : nullptr;
}

void SummarizingViewController::setupViews() {
    BaseViewController::setupViews();
    placeScreenHeader();
    processView_ = SummarizingProcessView::install(view(), *screenHeader(), this);
    placePopups();
    // The flow holds the screen as its display, so this must run under a shared pointer from make.
    auto self = std::static_pointer_cast<SummarizingViewController>(shared_from_this());
    flow_ = std::make_shared<SummarizingFlow>(std::static_pointer_cast<SummarizingDisplay>(self), book, isNew);
    flow_->start();
}

float SummarizingViewController::currentPercent() const { return flow_ ? flow_->currentPercent() : 0.0f; }
bool SummarizingViewController::isViewControllerActive() const { return !flow_ || flow_->isActive(); }

void SummarizingViewController::setupRx() {
    BaseViewController::setupRx();
    QPointer<SummarizingViewController> self(this);
    // Each action captures a QPointer, so a tap that arrives after the screen is destroyed does
    // nothing.
    notiPopup()->hidePopupAction = [self] {
        if (self) self->notiPopup()->hide();
    };
    notiPopup()->acceptAction = [self] {
        if (self) self->cancelSummarizing();
    };
    errorPopup()->contactUsAction = [self](const QString& description, const QString& code) {
        if (self) self->contactUsFromSummarizing(description, code);
    };
    errorPopup()->hidePopupAction = [self] {
        if (!self) return;
        self->errorPopup()->hide();
        // An error ends the screen: hiding the popup also dismisses it.
        self->dismiss(true);
    };
    // The header throttles its taps (300 ms, latest wins) on the main scheduler.
    screenHeader()->closeAction = [self] {
        if (self) self->confirmCloseSummarizing();
    };
}

void SummarizingViewController::setProgress(float percent) {
    if (auto* progress = processProgress()) progress->setProgress(true, percent);
}

void SummarizingViewController::showTokenFailure() { showNotificationPopup(NotificationPopupType::apiError); }

void SummarizingViewController::showErrorPopup() { BaseViewController::showErrorPopup(); }

void SummarizingViewController::showStoreFailure(const std::string& description) {
    StoreNotice::showOnScreen(*this, description);
}

// The opener hears first. An existing book only dismisses; a new book keeps the presenter alive
// past the dismissal and copies the book, so that the reader opens on the screen left behind.
void SummarizingViewController::runDidFinish() {
    if (auto opener = delegate.lock()) opener->summarizingDidFinish();
    if (!isNew) return dismiss(true);
    ViewController* presenter = presentingViewController();
    if (!presenter || !book) return;
    auto heldPresenter = presenter->shared_from_this();
    dismiss(true, [heldPresenter, finished = *book] { DetailViewController::openReader(*heldPresenter, finished); });
}

void SummarizingViewController::confirmCloseSummarizing() {
    // During the guided tour the screen cannot be left.
    if (flow_ && !flow_->canClose()) return;
    showNotificationPopup(NotificationPopupType::cancelSum);
}

void SummarizingViewController::cancelSummarizing() {
    // The confirmation popup is hidden before the flow is cancelled, so it does not stay over the
    // screen while the run winds down.
    notiPopup()->hide();
    if (flow_) flow_->cancel();
}

void SummarizingViewController::runDidClose() {
    if (auto opener = delegate.lock()) opener->summarizingDidFinish();
    dismiss(true);
}

// The opener and a strong hold on the presenter are taken before dismiss, since the presenter is
// reached through this screen and must outlive it.
void SummarizingViewController::contactUsFromSummarizing(const QString& description, const QString& code) {
    auto opener = delegate.lock();
    ViewController* presenter = presentingViewController();
    auto heldPresenter = presenter ? presenter->shared_from_this() : nullptr;
    dismiss(true);
    if (opener) return opener->openSupportMail(description, code);
    // A new book's opener is no delegate: the screen this one leaves for writes the mail.
    if (!heldPresenter) return;
    // The topmost screen above the presenter writes the mail, if it is a BaseViewController;
    // otherwise no mail opens.
    if (auto* screen = dynamic_cast<BaseViewController*>(ViewController::topMost(heldPresenter.get())))
        screen->sendSupportMail(description, code);
}

void SummarizingViewController::progressDidFinish() {
    // Stops the title's dots once the ring reports that its progress is complete.
    if (auto* title = processTitleLabel()) title->stopAnimating();
}

}  // namespace vireloom
