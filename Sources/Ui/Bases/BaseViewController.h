#pragma once
#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "Components/Popup/NotificationPopupType.h"
#include "Framework/ViewController.h"
#include "Platform/AppError.h"
#include "Rx/Disposable.h"

namespace vireloom {

class ErrorNotificationPopup;
class ModalHeader;
class NotificationPopup;
class ScreenHeader;
class ScreenHeaderDetail;

// The base of every full screen: the lifecycle hooks (setupViews and setupRx once after loading,
// localize before every appearance), the screen's own header and popups (made on first use), and
// the operations many screens share.
class BaseViewController : public ViewController {
    Q_OBJECT
public:
    BaseViewController();
    ~BaseViewController() override;

    // Made on first use, outside any view; a screen adds them where it wants them (placeScreenHeader,
    // placePopups) or re-parents them itself and shows them.
    ScreenHeader* screenHeader();
    ScreenHeaderDetail* screenHeaderDetail();
    ModalHeader* modalHeader();
    NotificationPopup* notiPopup();
    ErrorNotificationPopup* errorPopup();

    // Header back pops this screen, close dismisses it (300 ms throttle, latest wins).
    void bindHeaderButtons();
    // pushHome: clears isFirstLaunch and pushes a new Home. Then the navigation stack keeps only
    // its top screen.
    void goHome(bool pushHome);

    void showNotificationPopup(NotificationPopupType type);
    // Shows the error popup with the last recorded API error, if there is one.
    void showErrorPopup();
    // The error popup's OK hides it; Send Email writes the support mail and hides it.
    void bindErrorPopupActions();

    // The support mail for an error (a composer presented one main-queue turn later), or the bare
    // "mailto:" where mail cannot be sent.
    void sendSupportMail(const QString& description, const QString& code);
    void copyToPasteboard(const QString& text);
    void presentShareSheet(const QString& text);
    void presentShareSheet(const QImage& image);
    // 0.5 s later, asks the interstitial service for an interstitial from this screen.
    void showInterstitialAfterDelay();
    // Opens an http, https or mailto link with the desktop; anything else is ignored.
    void openExternalURL(const QString& link);
    // Saves `image` to the photo album; the result toast follows (imageDidFinishSaving).
    void saveImageToPhotoAlbum(const QImage& image);
    // The photo-save result: "Your key idea has been saved to your photos." or "Save error".
    void imageDidFinishSaving(const std::optional<AppError>& error);

    using Action = std::function<void()>;
    // Runs the action of the app-wide current popup type, in the order of the types.
    static void dispatchNotificationPopupAccept(const Action& deleteBook, const Action& apiError,
                                                const Action& cancelSum, const Action& cancelSearch,
                                                const Action& cancelAudio, const Action& timeRequired,
                                                const Action& soundRequired);

    DisposeBag& disposeBag() { return disposeBag_; }

    // The console line written when a screen ends: "========= Deinit" and its description.
    QString description() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Subclasses call the base first.
    virtual void setupViews();
    virtual void setupRx() {}
    virtual void localize() {}

    // The screens that ask for an interstitial each time they appear set this.
    void setShowsInterstitialOnAppear(bool shows) { showsInterstitialOnAppear_ = shows; }
    bool showsInterstitialOnAppear() const { return showsInterstitialOnAppear_; }

    // The shortest window this screen's layout is made for. In a shorter window the screen is laid out
    // as in that one and its page scrolls under the pinned rows (pinToWindow); 0 for a screen that fits
    // any height by itself (its own lists scroll).
    virtual double shortestWindowHeight() const { return 717; }
    // Keeps `child` (a constrained child of the root view: a footer, an overlay) on the window while
    // the page scrolls.
    static void pinToWindow(QWidget* child);

    // Standard placement: full width, on the top of the root view, 50 scaled tall.
    void placeScreenHeader();
    // Both popups over the whole root view, hidden.
    void placePopups();

    DisposeBag disposeBag_;

private:
    void springIn(QWidget* card);
    void noteDescription();

    QPointer<ScreenHeader> screenHeader_;
    QPointer<ScreenHeaderDetail> screenHeaderDetail_;
    QPointer<ModalHeader> modalHeader_;
    QPointer<NotificationPopup> notiPopup_;
    QPointer<ErrorNotificationPopup> errorPopup_;
    bool showsInterstitialOnAppear_ = false;
    QString description_;
};

}  // namespace vireloom
