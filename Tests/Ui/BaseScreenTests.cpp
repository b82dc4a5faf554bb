/*
 * Tests the shared screen base classes under a TestEnvironment whose scheduler clock only moves
 * when advance is called, so delays, throttles and toast lifetimes are checked to the millisecond.
 * Screen writes each setup hook into a Journal that the test keeps, and Fixture puts a root screen
 * in a NavigationController on a visible Window. AlwaysDue stands in for the shared interstitial
 * service and counts its requests. The tests also cover links, popups, toasts, saving, modal
 * sheets and the detail header, with several saving gallery shots.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "Ads/InterstitialAdService.h"
#include "Bases/BaseViewController.h"
#include "Bases/ModalBaseViewController.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/SymbolButton.h"
#include "Desktop/DesktopOpener.h"
#include "Desktop/ShareSheet.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Toast.h"
#include "Framework/Window.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Views/Home/HomeViewController.h"

using namespace vireloom;
using Journal = std::vector<std::string>;

namespace {

// A base screen that notes its hooks and can ask for interstitials.
class Screen : public BaseViewController {
public:
    // The default gives each screen its own journal; only screens given the test's journal report
    // into it.
    explicit Screen(std::shared_ptr<Journal> journal = std::make_shared<Journal>(), bool interstitial = false)
        : journal_(std::move(journal)) {
        setShowsInterstitialOnAppear(interstitial);
    }
    using BaseViewController::placePopups;
    using BaseViewController::placeScreenHeader;

protected:
    void setupViews() override {
        // The base setup runs before the note is written, so the journal shows the hook only after
        // the base work is done.
        BaseViewController::setupViews();
        journal_->push_back("setupViews");
    }
    void setupRx() override { journal_->push_back("setupRx"); }
    void localize() override { journal_->push_back("localize"); }

private:
    std::shared_ptr<Journal> journal_;
};

// env is declared first, so it is built before the window and destroyed after it, as C++ destroys
// members in reverse order.
struct Fixture {
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<NavigationController> nav;

    explicit Fixture(std::shared_ptr<ViewController> root = std::make_shared<Screen>()) {
        nav = std::make_shared<NavigationController>(std::move(root));
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // One second of scheduler time lets deferred appearance work finish before any test looks
        // at the screen.
        env.advance(1);
    }
    // Converts the scheduler's seconds to whole milliseconds, for example 0.3 s to 300.
    long nowMs() const { return std::lround(env.scheduler->elapsed() * 1000); }
};

// Always has an interstitial to show.
class AlwaysDue : public InterstitialAdService {
public:
    int requests = 0;
    // Counts every request and always reports that an ad was shown.
    Observable<bool> showInterstitialIfDue(ViewController*) override {
        ++requests;
        return Observable<bool>::just(true);
    }
};

}  // namespace

TEST(BaseScreen, RunsItsHooksInOrderHidesTheBarAndSwitchesSwipeBackOff) {
    auto journal = std::make_shared<Journal>();
    Fixture f(std::make_shared<Screen>(journal));
    EXPECT_EQ(*journal, (Journal{"setupViews", "setupRx", "localize"}));
    EXPECT_TRUE(f.nav->isNavigationBarHidden());
    EXPECT_FALSE(f.nav->isInteractivePopGestureEnabled());
    EXPECT_EQ(f.nav->topViewController()->view()->palette().color(QPalette::Window), colorCream());

    // localize runs before every appearance; the set-up hooks only once.
    f.nav->pushViewController(std::make_shared<Screen>(), false);
    // Popping brings the root back, so only its localize runs again; the pushed screen wrote to
    // its own journal.
    f.nav->popViewController(false);
    EXPECT_EQ(*journal, (Journal{"setupViews", "setupRx", "localize", "localize"}));
}

TEST(BaseScreen, GoHomeLeavesOnlyTheTopScreenAndPushHomeEndsTheFirstLaunch) {
    {
        Fixture f;
        // Each fresh environment starts with the first-launch flag set.
        ASSERT_TRUE(UserDefaultService::shared().isFirstLaunch());
        auto onboarding = std::static_pointer_cast<Screen>(f.nav->viewControllers().front());
        // With true, the stack ends as a single HomeViewController and the flag is cleared.
        onboarding->goHome(true);
        f.env.advance(1);
        ASSERT_EQ(f.nav->viewControllers().size(), 1u);
        EXPECT_NE(dynamic_cast<HomeViewController*>(f.nav->topViewController()), nullptr);
        EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch());
        EXPECT_TRUE(f.nav->topViewController()->view()->isVisible());
    }
    {
        Fixture f;
        auto second = std::make_shared<Screen>();
        auto third = std::make_shared<Screen>();
        f.nav->pushViewController(second, false);
        f.nav->pushViewController(third, false);
        // With false, the calling screen stays as the only screen and the flag is untouched.
        third->goHome(false);
        f.env.advance(1);
        ASSERT_EQ(f.nav->viewControllers().size(), 1u);
        EXPECT_EQ(f.nav->topViewController(), third.get());
        EXPECT_TRUE(UserDefaultService::shared().isFirstLaunch()) << "only pushHome clears the flag";
    }
    {
        // Outside a navigation stack only the flag changes.
        test::TestEnvironment env;
        Screen alone;
        alone.goHome(true);
        EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch());
    }
}

TEST(BaseScreen, BackTapsAreThrottledAndPopTheScreenOnceAndCloseDismisses) {
    Fixture f;
    auto middle = std::make_shared<Screen>();
    auto top = std::make_shared<Screen>();
    f.nav->pushViewController(middle, false);
    f.nav->pushViewController(top, false);
    top->placeScreenHeader();
    top->screenHeader()->setupHeader("Settings", true, false);
    top->bindHeaderButtons();
    std::vector<long> reported;
    // Records the scheduler time of each close delivery.
    top->screenHeader()->closeAction = [&] { reported.push_back(f.nowMs()); };
    const long start = f.nowMs();

    top->screenHeader()->backButton()->click();
    f.env.advance(0.1);
    top->screenHeader()->backButton()->click();
    f.env.advance(1);
    // Two taps 100 ms apart give one delivery at once and one 300 ms later, the end of the
    // throttle window; only one screen has been popped.
    EXPECT_EQ(reported, (std::vector<long>{start, start + 300}));
    ASSERT_EQ(f.nav->viewControllers().size(), 2u) << "the second delivery pops nothing else";
    EXPECT_EQ(f.nav->topViewController(), middle.get());

    // Close dismisses a presented screen.
    auto sheet = std::make_shared<Screen>();
    // The sheet is presented modally from the middle screen.
    middle->present(sheet, false);
    sheet->placeScreenHeader();
    sheet->bindHeaderButtons();
    sheet->screenHeader()->closeButton()->click();
    f.env.advance(1);
    EXPECT_EQ(middle->presentedViewController(), nullptr);
}

TEST(BaseScreen, RendersWithItsStandardHeader) {
    // Sets the screen width for this scope, so the header's geometry is predictable.
    test::ScreenWidth width(393);
    Fixture f;
    auto* screen = static_cast<Screen*>(f.nav->topViewController());
    screen->placeScreenHeader();
    screen->screenHeader()->setupHeader("Search", false, true);
    EXPECT_EQ(screen->screenHeader()->geometry(), QRect(0, 0, 393, 50));
    test::saveGalleryShot(&f.window, "BaseScreen-header", colorCream());
}

TEST(BaseScreen, AsksForAnInterstitialHalfASecondAfterAppearingOnlyWhenItsFlagIsSet) {
    Fixture f;
    AlwaysDue service;
    // Installed before any push and reset afterwards, so the later pushes use the real shared
    // service.
    InterstitialAdService::setSharedForTesting(&service);
    test::ConsoleCapture console;
    // With the flag off, nothing is requested even after two seconds.
    f.nav->pushViewController(std::make_shared<Screen>(std::make_shared<Journal>(), false), false);
    f.env.advance(2);
    EXPECT_EQ(service.requests, 0);

    f.nav->pushViewController(std::make_shared<Screen>(std::make_shared<Journal>(), true), false);
    f.env.advance(0.49);
    EXPECT_EQ(service.requests, 0);
    f.env.advance(0.01);
    // The request fires exactly 0.5 s after appearing: none at 0.49 s, one at 0.50 s.
    EXPECT_EQ(service.requests, 1);
    EXPECT_TRUE(console.contains("Interstitial result show ad: true"));
    InterstitialAdService::setSharedForTesting(nullptr);

    // The shared service has nothing due yet: no result, no line.
    test::ConsoleCapture quiet;
    f.nav->pushViewController(std::make_shared<Screen>(std::make_shared<Journal>(), true), false);
    f.env.advance(1);
    EXPECT_FALSE(quiet.contains("Interstitial result"));
}

TEST(BaseScreen, CopyShowsCopiedForHalfASecondAndSharingOffersCopy) {
    Fixture f;
    auto* screen = static_cast<Screen*>(f.nav->topViewController());
    // The copy puts the text on the clipboard and shows a "Copied" toast on this screen's view.
    screen->copyToPasteboard("A key idea");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A key idea");
    ASSERT_NE(Toast::current(screen->view()), nullptr);
    EXPECT_EQ(Toast::current(screen->view())->text(), "Copied");
    f.env.advance(0.49);
    EXPECT_NE(Toast::current(screen->view()), nullptr);
    // The toast is kept for 0.5 s and then fades for fadeSeconds; the extra 0.01 s steps past each
    // edge.
    f.env.advance(0.01 + Toast::fadeSeconds + 0.01);
    EXPECT_EQ(Toast::current(screen->view()), nullptr);

    // Clearing first proves that the share sheet's button wrote the text.
    QGuiApplication::clipboard()->clear();
    screen->presentShareSheet(QString("Shared text"));
    f.env.advance(1);
    auto* sheet = dynamic_cast<ShareSheet*>(screen->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->modalPresentationStyle(), ModalPresentationStyle::bottomSheet);
    test::saveGalleryShot(&f.window, "BaseScreen-shareSheet", colorCream());
    // The first button copies and also dismisses the sheet.
    sheet->buttons().front()->click();
    f.env.advance(1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Shared text");
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST(BaseScreen, SavingAPictureWritesAPngAndToastsTheResult) {
    Fixture f;
    auto* screen = static_cast<Screen*>(f.nav->topViewController());
    const QString pictures = QString::fromStdString((f.env.home / "Pictures").string());
    // A plain file where a folder is expected makes the save fail.
    QFile blocker(QString::fromStdString((f.env.home / "not-a-folder").string()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        QString folder;
        QString toast;
        int files;
    };
    const Case cases[] = {
        {pictures, "Your key idea has been saved to your photos.", 1},
        {blocker.fileName(), "Save error", 0},
    };
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        // The save folder is taken from this environment variable.
        qputenv("VIRELOOM_PICTURES_DIR", c.folder.toUtf8());
        screen->saveImageToPhotoAlbum(picture);
        // Runs pending work without moving time, so the result toast is already shown.
        f.env.advance(0);
        ASSERT_NE(Toast::current(screen->view()), nullptr);
        EXPECT_EQ(Toast::current(screen->view())->text(), c.toast);
        // Lets the toast end before the next case shows its own.
        f.env.advance(2);
    }
    const QStringList saved = QDir(pictures).entryList({"*.png"}, QDir::Files);
    // Only the first case writes a PNG.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImage(QDir(pictures).filePath(saved.front())).size(), picture.size());
    qunsetenv("VIRELOOM_PICTURES_DIR");
}

TEST(BaseScreen, OpensOnlyWebAndMailLinks) {
    Fixture f;
    auto* screen = static_cast<Screen*>(f.nav->topViewController());
    // Captures the URLs in place of opening them.
    DesktopOpener::Recorder recorder;
    for (const char* link : {"https://vireloom.app/terms", "http://example.org", "mailto:support@vireloom.app",
                             "file:///usr/bin/xterm", "vireloom://home", "javascript:alert(1)", "https://a b", ""})
        screen->openExternalURL(link);
    // Only the http, https and mailto links get through; file, the app's own scheme, javascript,
    // the link with a space and the empty string are all refused.
    ASSERT_EQ(recorder.urls.size(), 3u);
    EXPECT_EQ(recorder.urls[0].toString(), "https://vireloom.app/terms");
    EXPECT_EQ(recorder.urls[1].toString(), "http://example.org");
    EXPECT_EQ(recorder.urls[2].toString(), "mailto:support@vireloom.app");
}

TEST(BaseScreen, AcceptDispatchRunsTheActionOfTheCurrentPopupTypeAppWide) {
    Fixture f;
    auto* first = static_cast<Screen*>(f.nav->topViewController());
    auto second = std::make_shared<Screen>();
    f.nav->pushViewController(second, false);
    std::vector<int> ran;
    // action(i) makes a closure that records i when run.
    auto action = [&](int i) { return [&ran, i] { ran.push_back(i); }; };
    int expected = 0;
    // Each type must run the action in its position, so the order of allNotificationPopupTypes
    // matches the order of the dispatch arguments.
    for (NotificationPopupType type : allNotificationPopupTypes) {
        // Either screen's popup sets the one current type.
        (expected % 2 ? first : second.get())->showNotificationPopup(type);
        BaseViewController::dispatchNotificationPopupAccept(action(0), action(1), action(2), action(3), action(4),
                                                            action(5), action(6));
        ++expected;
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    BaseViewController::dispatchNotificationPopupAccept({}, {}, {}, {}, {}, {}, {});  // absent: nothing
}

TEST(BaseScreen, WritesADeinitLineWithItsClassWhenItEnds) {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    {
        auto home = std::make_shared<HomeViewController>();
        // Calling view() loads the screen, so its destructor runs on a loaded view when the scope
        // ends.
        home->view();
    }
    // The line carries the qualified class name and a hex address.
    EXPECT_TRUE(console.contains("========= Deinit <vireloom::HomeViewController: 0x")) << console.text();
}

TEST(ModalBaseScreen, BuildsItsViewsOneMainTurnAfterLoadingAndOpensAt650Scaled) {
    struct Sheet : ModalBaseViewController {
        std::shared_ptr<Journal> journal = std::make_shared<Journal>();
        void viewDidLoad() override {
            ModalBaseViewController::viewDidLoad();
            journal->push_back("after base load");
        }
        void setupViews() override { journal->push_back("setupViews"); }
        void setupRx() override { journal->push_back("setupRx"); }
    };
    Fixture f;
    test::ScreenWidth width(430);
    auto sheet = std::make_shared<Sheet>();
    f.nav->topViewController()->present(sheet, false);
    // Right after presenting, only viewDidLoad has run; setupViews and setupRx wait for the next
    // main-loop turn.
    EXPECT_EQ(*sheet->journal, (Journal{"after base load"}));
    // Advancing by zero runs that one turn.
    f.env.advance(0);
    EXPECT_EQ(*sheet->journal, (Journal{"after base load", "setupViews", "setupRx"}));
    // Sizes scale by screen width over 393: at 430, the height is 650 to about 711.2 and the
    // radius is 30 to about 32.8.
    EXPECT_DOUBLE_EQ(sheet->bottomSheetOptions().height, 650 * 430 / 393.0);
    EXPECT_DOUBLE_EQ(sheet->bottomSheetOptions().cornerRadius, 30 * 430 / 393.0);

    // The header is put into the view and shown by hand before its buttons are bound.
    sheet->screenHeader()->setParent(sheet->view());
    sheet->screenHeader()->show();
    sheet->bindModalHeaderButtons();
    sheet->screenHeader()->closeButton()->click();
    f.env.advance(1);
    EXPECT_EQ(f.nav->presentedViewController(), nullptr);
}

TEST(ScreenHeaderDetail, ClosesThrottledPlacesItsButtonAndColoursForTheThreeModes) {
    test::ScreenWidth width(393);
    test::TestEnvironment env;
    ScreenHeaderDetail header;
    header.resize(393, 50);
    header.show();
    // The 40x40 close button sits 16 from the right edge and 5 from the top, at x = 337.
    EXPECT_EQ(header.closeButton()->geometry(), QRect(393 - 16 - 40, 5, 40, 40));
    EXPECT_EQ(header.titleLabel()->geometry().left(), 56);
    EXPECT_EQ(header.titleLabel()->text(), "");
    int closes = 0;
    header.closeAction = [&] { ++closes; };
    header.closeButton()->click();
    header.closeButton()->click();
    env.advance(0.1);
    header.closeButton()->click();
    env.advance(1);
    // Two immediate taps and one at 0.1 s give one delivery at once and one trailing delivery when
    // the window ends.
    EXPECT_EQ(closes, 2) << "first at once, the last when the window ends";

    test::ConsoleCapture console;
    // Modes are case-sensitive: "Dark" is not recognised, gets the same colour as "old", and is
    // logged.
    const std::pair<QString, QColor> modes[] = {{"dark", QColor("#363636")}, {"old", QColor("#E9DFC8")},
                                                {"Dark", QColor("#E9DFC8")}, {"light", QColor("#FCF9ED")}};
    for (const auto& [mode, colour] : modes) {
        header.applyReadingMode(mode);
        EXPECT_EQ(header.backgroundColor(), colour) << mode.toStdString();
    }
    EXPECT_TRUE(console.contains("out scale Dark"));
}
