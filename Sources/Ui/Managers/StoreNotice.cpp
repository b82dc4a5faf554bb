#include "StoreNotice.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "Bases/BaseViewController.h"
#include "Components/Others/RoundedView.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Framework/Anchors.h"
#include "Framework/ScaleEffect.h"
#include "Framework/Window.h"
#include "Io/StoreResult.h"
#include "Network/ChatTransport.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/StoreOpening.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

namespace {
// A change the store could not make: its description says why and what the person can do.
const std::string kChangeNotSaved = "Your change was not saved.";
}  // namespace

StoreNotice::StoreNotice(Window& window) : window_(&window) {
    QCoreApplication::instance()->installEventFilter(this);
    QPointer<StoreNotice> self(this);
    UserDefaultService::shared()
        .writeFailedPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const StoreError& error) {
            if (self) self->tell(error);
        })
        .disposed(disposeBag_);
    UserDefaultService::shared()
        .damageFoundPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const StoreNoticeText& notice) {
            if (self) self->tellNotice(notice);
        })
        .disposed(disposeBag_);
    UserDefaultService::shared()
        .changesHeldPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const StoreNoticeText& notice) {
            if (self) self->tellNotice(notice);
        })
        .disposed(disposeBag_);
}

StoreNotice::~StoreNotice() = default;

bool StoreNotice::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        armed_ = true;
        break;
    case QEvent::Quit:
        // Seen before the app closes its windows on the way out.
        if (watched == QCoreApplication::instance()) quitting_ = true;
        break;
    case QEvent::Close:
        if (watched == window_ && holdClose()) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool StoreNotice::holdClose() {
    if (quitting_ || closeLetGo_) return false;
    // Closed again while the changes are written or the popup asks: the close still waits.
    if (closeHeld_) return true;
    // A store still opening has nothing held; the app's end stops it.
    if (!StoreOpening::shared().isOpen()) return false;
    closeHeld_ = true;
    // What the close itself writes is queued first: the try behind it sees whether it found room.
    if (beforeClosing) beforeClosing();
    tryHeldBeforeClosing();
    return true;
}

void StoreNotice::tryHeldBeforeClosing() {
    QPointer<StoreNotice> self(this);
    UserDefaultService::shared().writeHeldNow([self](std::optional<KeyValueStore::HeldCount> left) {
        sharedSchedulers().main->schedule([self, left] {
            if (self) self->closedWithHeld(left);
        });
    });
}

void StoreNotice::closedWithHeld(std::optional<KeyValueStore::HeldCount> left) {
    if (!window_) return;
    if (left) askBeforeClosing(*left);
    else closeNow();
}

void StoreNotice::askBeforeClosing(const KeyValueStore::HeldCount& held) {
    ViewController* top = window_->topMostViewController();
    QWidget* over = top ? top->view() : window_.data();
    if (!closePopup_) {
        closePopup_ = new NotificationPopup;
        QPointer<StoreNotice> self(this);
        // Cancel's place (and a tap beside the card, and Escape) tries again: nothing is lost by it.
        closePopup_->hidePopupAction = [self] {
            if (!self) return;
            self->closePopup_->hide();
            self->tryHeldBeforeClosing();
        };
        closePopup_->acceptAction = [self] {
            if (self) self->closeNow();
        };
    }
    if (closePopup_->parentWidget() != over) {
        closePopup_->setParent(over);
        Anchors(closePopup_.data()).edges(over);
    }
    closePopup_->raise();
    closePopup_->show();
    closePopup_->configure("Changes not saved",
                           QString::fromStdString("The disk is full, so " + UserDefaultService::heldChanges(held) +
                                                  " could not be saved: closing the app now loses them. Free some "
                                                  "space and try again: the app then saves them all."),
                           "Try Again", "Close Anyway");
    ScaleEffect::animateIn(closePopup_->frameView(), 0.8, 0.6, AnimationCurve::spring);
}

void StoreNotice::closeNow() {
    closeLetGo_ = true;
    if (closePopup_) closePopup_->hide();
    if (window_) window_->close();
}

void StoreNotice::tell(const StoreError& error) {
    // A change held by a store that cannot be written: the opening notice, or the one told as the store
    // began to hold, said so.
    if (!armed_ || error.held || !window_) return;
    auto* screen = dynamic_cast<BaseViewController*>(window_->topMostViewController());
    if (!screen) return;
    armed_ = false;
    showOnScreen(*screen, error.description());
}

void StoreNotice::tellNotice(const StoreNoticeText& notice) {
    // Found before the first screen, it is the opening notice's news; it is told once either way (a
    // popup already showing it is left as it is).
    if (!window_) return;
    auto* screen = dynamic_cast<BaseViewController*>(window_->topMostViewController());
    if (!screen || notice.detail.empty()) return;
    if (auto* popup = screen->errorPopup();
        !popup->isHidden() && popup->errorModel() && popup->errorModel()->message == notice.detail)
        return;
    showOnScreen(*screen, notice.detail, notice.lead, notice.keptFile);
}

void StoreNotice::showOpeningNotice(BaseViewController& screen) {
    // Counting the books set aside needs the whole library, which may still be loading: the first
    // screen shows without waiting for it, and the notice follows.
    std::weak_ptr<ViewController> weak = screen.weak_from_this();
    ModelManagerImpl::shared().whenLoaded([weak] {
        auto alive = std::dynamic_pointer_cast<BaseViewController>(weak.lock());
        if (!alive) return;
        auto& store = ModelManagerImpl::shared();
        const auto notice = UserDefaultService::shared().openingNotice(store.booksSetAside(), store.booksUnmoved());
        if (notice) showOnScreen(*alive, notice->detail, notice->lead, notice->keptFile);
    });
}

bool StoreNotice::showOnScreen(BaseViewController& screen, const std::string& description) {
    return showOnScreen(screen, description, kChangeNotSaved);
}

bool StoreNotice::showOnScreen(BaseViewController& screen, const std::string& description, const std::string& lead,
                               const std::string& keptFile) {
    ErrorNotificationPopup* popup = screen.errorPopup();
    if (popup->parentWidget() == screen.view() && !popup->isHidden()) return false;
    if (!popup->hidePopupAction) screen.bindErrorPopupActions();
    // Held as the last error too, for Send Email.
    lastApiError = makeErrorModel(-1, description);
    screen.showErrorPopup();
    // What happened to the person's data is the news: the description shows without a tap.
    popup->showNotice(QString::fromStdString(lead), QString::fromStdString(keptFile));
    return true;
}

}  // namespace vireloom
