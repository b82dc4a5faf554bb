/*
 * Supplies the behaviour full screens share: viewDidLoad hides the navigation bar, runs setupViews
 * then setupRx, and installs a scrolling root sized from shortestWindowHeight, while each
 * appearance localizes, logs, turns off swipe-back and may schedule an interstitial. Headers and
 * popups are made lazily into QPointer fields, placed in the root view only when a screen asks,
 * and deleted with the screen if never placed. Delayed work captures a QPointer and does nothing
 * once the screen is gone; Rx subscriptions go into disposeBag_.
 */
#include "BaseViewController.h"

#include <QWidget>

#include "Ads/InterstitialAdService.h"
#include "Bases/HeaderNavigation.h"
#include "Framework/ScreenFactory.h"
#include "Components/Header/ModalHeader.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/RoundedView.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Desktop/DesktopOpener.h"
#include "Desktop/Pasteboard.h"
#include "Desktop/PhotoAlbum.h"
#include "Desktop/ShareSheet.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/NavigationController.h"
#include "Framework/ScaleEffect.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/Toast.h"
#include "Desktop/MailController.h"
#include "Network/ChatTransport.h"
#include "Platform/ScreenMetrics.h"
#include "Platform/Console.h"
#include "Rx/SharedSchedulers.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

namespace {
// A lazily made view that no screen placed belongs to nobody: delete it with the screen.
template <typename T>
void deleteIfUnplaced(QPointer<T>& view) {
    // A widget with a parent is deleted by Qt with that parent, so only parentless ones are
    // deleted here; the QPointer is already null if the widget died elsewhere.
    if (view && !view->parentWidget()) delete view.data();
}

// If Qt deletes the view later, for example with its parent, the QPointer turns null and the next
// call makes a fresh, parentless one.
template <typename T>
T* lazy(QPointer<T>& view) {
    if (!view) view = new T;
    return view;
}
}  // namespace

BaseViewController::BaseViewController() = default;

BaseViewController::~BaseViewController() {
    deleteIfUnplaced(screenHeader_);
    deleteIfUnplaced(screenHeaderDetail_);
    deleteIfUnplaced(modalHeader_);
    deleteIfUnplaced(notiPopup_);
    deleteIfUnplaced(errorPopup_);
    Console::log("========= Deinit " + description().toStdString());
}

QString BaseViewController::description() const {
    // Example: a loaded vireloom::HomeViewController at address 0x1a2b gives
    // "<vireloom::HomeViewController: 0x1a2b>"; a screen that never loaded shows the base class
    // name instead.
    const QString name = description_.isEmpty() ? QString(BaseViewController::staticMetaObject.className()) : description_;
    return QString("<%1: 0x%2>").arg(name).arg(reinterpret_cast<quintptr>(this), 0, 16);
}

void BaseViewController::noteDescription() {
    // The class name is only known while the whole object is alive, not in the destructor.
    if (description_.isEmpty()) description_ = metaObject()->className();
}

ScreenHeader* BaseViewController::screenHeader() { return lazy(screenHeader_); }
ScreenHeaderDetail* BaseViewController::screenHeaderDetail() { return lazy(screenHeaderDetail_); }
ModalHeader* BaseViewController::modalHeader() { return lazy(modalHeader_); }
NotificationPopup* BaseViewController::notiPopup() { return lazy(notiPopup_); }
ErrorNotificationPopup* BaseViewController::errorPopup() { return lazy(errorPopup_); }

// The base runs first and the name is noted before setupViews, so subclass views exist before
// setupRx binds to them.
void BaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    noteDescription();
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    setupViews();
    setupRx();
    QPointer<BaseViewController> self(this);
    // Example: with the default 717 and a 600-tall screen, 117 is missing and the page is the
    // view's height plus 117; an 800-tall screen, a 0 from shortestWindowHeight, or a gone screen
    // gives 0.
    ScrollingRoot::install(view(), [self]() -> double {
        if (!self || self->shortestWindowHeight() <= 0) return 0;
        const double missing = self->shortestWindowHeight() - ScreenMetrics::size().height;
        return missing > 0 ? self->view()->height() + missing : 0;
    });
}

void BaseViewController::pinToWindow(QWidget* child) { ScrollingRoot::pin(child); }

void BaseViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    localize();
}

void BaseViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // A diagnostic line, so a run can be followed from outside.
    QString name = metaObject()->className();
    // Drops the namespace: "vireloom::HomeViewController" becomes "HomeViewController"; with no
    // colon, lastIndexOf gives -1 and mid(0) keeps the whole name.
    name = name.mid(name.lastIndexOf(':') + 1);
    Console::log("===> " + name.toStdString() + " did appear");
    if (auto* nav = navigationController()) nav->setInteractivePopGestureEnabled(false);
    if (showsInterstitialOnAppear_) showInterstitialAfterDelay();
}

void BaseViewController::setupViews() {
    QWidget* root = view();
    fillBackground(root, colorCream());
}

void BaseViewController::placeScreenHeader() {
    ScreenHeader* header = screenHeader();
    header->setParent(view());
    Anchors(header).horizontalEdges(view());
    Anchors(header).top(topOf(view()));
    Anchors(header).height(scaled(50));
    header->show();
}

void BaseViewController::placePopups() {
    // The parent check makes repeated calls harmless: a popup already in the root view keeps its
    // anchors and visibility.
    for (QWidget* popup : {static_cast<QWidget*>(notiPopup()), static_cast<QWidget*>(errorPopup())}) {
        if (popup->parentWidget() == view()) continue;
        popup->setParent(view());
        popup->hide();
        Anchors(popup).edges(view());
    }
}

void BaseViewController::bindHeaderButtons() { bindHeaderNavigation(*this, *screenHeader(), disposeBag_); }

void BaseViewController::goHome(bool pushHome) {
    // Trimming the stack can drop this screen's last owner: stay alive to the end.
    auto keep = weak_from_this().lock();
    auto* nav = navigationController();
    // Example: stack [A, B, this] with pushHome becomes [A, B, this, Home] and then [Home];
    // without it, [A, B, this] becomes [this]. The push is animated, the trim is not.
    if (pushHome) {
        UserDefaultService::shared().setIsFirstLaunch(false);
        if (auto home = ScreenFactory::home(); nav && home) nav->pushViewController(home, true);
    }
    if (nav && !nav->viewControllers().empty()) nav->setViewControllers({nav->viewControllers().back()}, false);
}

void BaseViewController::springIn(QWidget* card) {
    ScaleEffect::animateIn(card, 0.8, 0.6, AnimationCurve::spring);
}

void BaseViewController::showNotificationPopup(NotificationPopupType type) {
    NotificationPopup* popup = notiPopup();
    // Places both popups on first show or after one was moved elsewhere; raise then lifts this one
    // above views added since.
    if (popup->parentWidget() != view()) placePopups();
    popup->raise();
    popup->show();
    popup->configureForType(type);
    springIn(popup->frameView());
}

void BaseViewController::showErrorPopup() {
    ErrorNotificationPopup* popup = errorPopup();
    if (popup->parentWidget() != view()) placePopups();
    popup->raise();
    popup->show();
    popup->showAsError();
    if (lastApiError) popup->setErrorModel(*lastApiError);
    springIn(popup->frameView());
}

void BaseViewController::bindErrorPopupActions() {
    QPointer<BaseViewController> self(this);
    // Both actions hold only a QPointer, so once the screen is destroyed they do nothing when
    // called.
    errorPopup()->hidePopupAction = [self] {
        if (self) self->errorPopup()->hide();
    };
    errorPopup()->contactUsAction = [self](const QString& description, const QString& code) {
        if (!self) return;
        self->sendSupportMail(description, code);
        self->errorPopup()->hide();
    };
}

void BaseViewController::sendSupportMail(const QString& description, const QString& code) {
    auto composer = MailController::shared().makeMailComposer();
    if (!composer) return;
    QPointer<BaseViewController> self(this);
    // Filling and presenting wait one main-queue turn; the mail is filled even if the screen is
    // gone by then, but presented only if it still exists.
    sharedSchedulers().main->schedule([self, composer, description, code] {
        MailController::fillSupportMail(*composer, description, code);
        if (self) self->present(composer, true);
    });
}

void BaseViewController::copyToPasteboard(const QString& text) {
    Pasteboard::general().setString(text);
    Toast::show(view(), "Copied", 0.5);
}

void BaseViewController::presentShareSheet(const QString& text) { present(ShareSheet::withText(text), true); }

void BaseViewController::presentShareSheet(const QImage& image) { present(ShareSheet::withImage(image), true); }

void BaseViewController::showInterstitialAfterDelay() {
    // The delayed request keeps the screen until it has run.
    auto strong = weak_from_this().lock();
    QPointer<BaseViewController> self(this);
    sharedSchedulers().main->scheduleAfter(0.5, [strong, self] {
        if (!self) return;
        InterstitialAdService::shared()
            .showInterstitialIfDue(self.data())
            .observeOn(sharedSchedulers().main)
            .subscribe([self](const bool& shown) {
                if (self) Console::log(std::string("Interstitial result show ad: ") + (shown ? "true" : "false"));
            })
            .disposed(self->disposeBag_);
    });
}

void BaseViewController::openExternalURL(const QString& link) {
    // StrictMode makes QUrl reject malformed text rather than repair it; an empty or invalid link
    // is dropped silently.
    const QUrl url(link, QUrl::StrictMode);
    if (link.isEmpty() || !url.isValid()) return;
    DesktopOpener::open(url);
}

void BaseViewController::saveImageToPhotoAlbum(const QImage& image) {
    QPointer<BaseViewController> self(this);
    // The completion checks the QPointer, so a screen closed before the save finishes shows no
    // toast.
    PhotoAlbum::saveImage(image, [self](const std::optional<AppError>& error) {
        if (self) self->imageDidFinishSaving(error);
    });
}

void BaseViewController::imageDidFinishSaving(const std::optional<AppError>& error) {
    Toast::show(view(), error ? "Save error" : "Your key idea has been saved to your photos.", 1.0);
}

void BaseViewController::dispatchNotificationPopupAccept(const Action& deleteBook, const Action& apiError,
                                                         const Action& cancelSum, const Action& cancelSearch,
                                                         const Action& cancelAudio, const Action& timeRequired,
                                                         const Action& soundRequired) {
    // A pointer avoids copying the chosen std::function; a type outside these cases leaves it null
    // and nothing runs.
    const Action* chosen = nullptr;
    switch (currentPopupType()) {
        case NotificationPopupType::deleteBook: chosen = &deleteBook; break;
        case NotificationPopupType::apiError: chosen = &apiError; break;
        case NotificationPopupType::cancelSum: chosen = &cancelSum; break;
        case NotificationPopupType::cancelSearch: chosen = &cancelSearch; break;
        case NotificationPopupType::cancelAudio: chosen = &cancelAudio; break;
        case NotificationPopupType::timeRequired: chosen = &timeRequired; break;
        case NotificationPopupType::soundRequired: chosen = &soundRequired; break;
    }
    // An empty std::function is skipped rather than called, so callers may pass {} for types they
    // do not handle.
    if (chosen && *chosen) (*chosen)();
}

}  // namespace vireloom
