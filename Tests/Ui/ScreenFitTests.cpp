#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <array>
#include <atomic>
#include <csignal>
#include <filesystem>

#include "Ads/InterstitialAdService.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/MiniPlayerView.h"
#include "Components/Others/SymbolButton.h"
#include "Desktop/StoreReview.h"
#include "DevBackend.h"
#include "Framework/AnimatedValue.h"
#include "Framework/ListView.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Managers/MiniPlayerManager.h"
#include "Platform/ScreenMetrics.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BundledRemoteConfig.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/NewcomerStart.h"
#include "Support/Ui/PrivateBus.h"
#include "Support/Ui/ProcessOutput.h"
#include "Support/Ui/ScreenTestSupport.h"
#include "Support/Ui/VirtualDesktop.h"
#include "Views/Audio/AudioControlView.h"
#include "Views/Audio/AudioPlayerView.h"
#include "Views/Audio/ListenDetailView.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Detail/AdjustBottomView.h"
#include "Views/Detail/ChapterModal.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/FontTextButton.h"
#include "Views/Detail/PageControlView.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Detail/SizeTextModal.h"
#include "Views/Detail/ToggleModeView.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Summarize/Options/OptionsModal.h"

using namespace vireloom;
using test::kProcessDeadlineMs;
using Placed = test::VirtualDesktop::Placed;

namespace {

// Where onboarding's Continue lies in a window of `size`: the screen laid out here, at that size.
QPoint continueButtonIn(QSize size) {
    test::TestEnvironment env;
    ScreenMetrics::setSize({static_cast<double>(size.width()), static_cast<double>(size.height())});
    Window window;
    auto onboarding = std::make_shared<OnboardingV1ViewController>();
    window.setRootViewController(std::make_shared<NavigationController>(onboarding));
    window.makeKeyAndVisible();
    env.advance(1);
    QWidget* button = onboarding->continueButton();
    return button->mapTo(&window, button->rect().center());
}

// Where a newcomer's controls lie in a window of one size, in the order a person meets them: onboarding,
// the tour's search and its first book, Start Explore, the reader's listen and read switch, Generate Audio
// and play, its page strip, its display settings (a font, then a click above the sheet to close it), its
// chapter list, its close, the mini player's button and the card itself, Search's close, Home's sounds
// and Music's Start and Stop.
struct RoadPoints {
    // A control's place in the window, and what a patch of the window around that place looks like once
    // the control shows there, in the window's device pixels (its own pixels times the desktop's scale).
    struct Target {
        QPoint at;
        QRect patch;  // the part of the window around `at` that `look` shows
        QImage look;
    };
    static constexpr int kPatch = 64;
    std::array<Target, 4> continueButtons;  // one for each page
    Target search, firstBook, startExplore, listen, generateAudio, play, read, nextPage, previousPage,
        displaySettings, firstFont, aboveTheSheet, chapters, firstChapter, closeReader, miniPlayerButton, miniPlayer,
        closeReaderAgain, closeSearch, sounds, start, stop;
    // Start's face beside its word.
    QPoint startFace;
    // Where the wheel turns a page, and by how many notches (down, or up where negative), before a
    // control below or above the window's fold shows.
    struct Wheel {
        QPoint at;
        int notches = 0;
    };
    // The display settings' first font, the reader's close after the chapter list and again once the
    // mini player reopens the book, and Home's sounds.
    Wheel toTheFont, toTheClose, toTheCloseAgain, toTheSounds;
};

// The same road walked here, in the app's own screens laid out at the window's size, each control
// clicked with the mouse where it shows: each point is where the control was, whole in the window and
// uncovered, when the road reached it. A desktop that scales the app by `scale` shows each of the
// window's pixels as that many of its own: the points and looks are given as it shows them.
class RoadLaidOutHere {
public:
    RoadLaidOutHere(QSize size, double scale) : size_(laidOutAt(size)), scale_(scale) {
        AnimatedValue::setFramesEnabled(false);
        StoreReview::resetForTesting();
        InterstitialAdService::setSharedForTesting(&interstitials_);
        EXPECT_TRUE(test::startAsNewcomer(backend_, env_));
        auto onboarding = std::make_shared<OnboardingV1ViewController>();
        nav_ = std::make_shared<NavigationController>(onboarding);
        window_.setRootViewController(nav_);
        window_.makeKeyAndVisible();
        QApplication::setActiveWindow(&window_);
        env_.advance(1);
        EXPECT_EQ(window_.size(), size_);
        for (auto& button : points.continueButtons) button = take(onboarding->continueButton());
        walk();
    }
    ~RoadLaidOutHere() {
        MiniPlayerManager::shared().stopMiniPlayer();
        window_.setRootViewController(nullptr);
        InterstitialAdService::setSharedForTesting(nullptr);
    }

    RoadPoints points;

private:
    void walk() {
        home_ = nav_->viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<HomeViewController>(nav_->viewControllers().back());
        ASSERT_NE(home_, nullptr) << "Continue did not lead into Home";
        points.search = take(home_->guideSearchButton());
        auto* search = dynamic_cast<SearchMainViewController*>(home_->presentedViewController());
        ASSERT_NE(search, nullptr);
        env_.advance(2.1);
        points.firstBook = take(search->guideCardButton(), 1, true);
        auto* options = dynamic_cast<OptionsModal*>(search->presentedViewController());
        ASSERT_NE(options, nullptr);
        points.startExplore = take(options->guideButton(), 4);
        auto* reader = dynamic_cast<DetailViewController*>(ViewController::topMost(search));
        ASSERT_NE(reader, nullptr);
        env_.advance(2.5);
        ASSERT_NE(reader->guideToggle(), nullptr);
        points.listen = take(reader->guideToggle()->listenIconBtn());
        ASSERT_NE(reader->guideAudioButton(), nullptr);
        points.generateAudio = take(reader->guideAudioButton(), 4);
        points.play = take(reader->listenDetailView()->audioPlayerView()->audioControlView()->playPauseButton());
        AdjustBottomView* row = reader->adjustBottomView();
        points.read = take(row->toggleModeView()->readIconBtn());
        ASSERT_TRUE(reader->isReadMode);
        PageControlView* strip = reader->readDetailView()->pageControlView();
        points.nextPage = take(strip->nextButton());
        take(strip->nextButton());
        points.previousPage = take(strip->backButton());
        ASSERT_EQ(reader->currentIndex, 1);

        points.displaySettings = take(row->modeTextBtn());
        auto* display = dynamic_cast<SizeTextModal*>(reader->presentedViewController());
        ASSERT_NE(display, nullptr);
        // On a short window the sheet's fonts lie below its fold: a person turns it down with the wheel.
        points.toTheFont = wheelUntilShown(display->fontButtons().front(), {window_.width() / 2, window_.height() - 60}, 1);
        points.firstFont = take(display->fontButtons().front());
        points.aboveTheSheet = target(QPoint(window_.width() / 2, 8));
        test::clickAt(&window_, points.aboveTheSheet.at);
        env_.advance(1);
        ASSERT_EQ(reader->presentedViewController(), nullptr) << "a click above the display settings leaves them open";

        points.chapters = take(row->menuBtn());
        auto* chapters = dynamic_cast<ChapterModal*>(reader->presentedViewController());
        ASSERT_NE(chapters, nullptr);
        points.firstChapter = take(chapters->chapterTableView()->cellForItem(0));
        ASSERT_EQ(reader->currentIndex, 0);

        // The shortest windows keep the page where the chapter list left it, the close above the fold: a
        // person turns it back up over the page strip.
        points.toTheClose = wheelUntilShown(reader->screenHeaderDetail()->closeButton(), aboveThe(strip), -1);
        points.closeReader = take(reader->screenHeaderDetail()->closeButton());
        ASSERT_EQ(ViewController::topMost(home_.get()), search);
        MiniPlayerView* card = MiniPlayerManager::shared().miniMusicPlayerView();
        ASSERT_NE(card, nullptr);
        points.miniPlayerButton = take(card->playPauseButton());
        points.miniPlayer = take(card->button());
        auto* reopened = dynamic_cast<DetailViewController*>(ViewController::topMost(search));
        ASSERT_NE(reopened, nullptr) << "the mini player did not open the book";
        points.toTheCloseAgain = wheelUntilShown(reopened->screenHeaderDetail()->closeButton(),
                                                 aboveThe(reopened->readDetailView()->pageControlView()), -1);
        points.closeReaderAgain = take(reopened->screenHeaderDetail()->closeButton());
        points.closeSearch = take(search->screenHeader()->closeButton());
        ASSERT_EQ(home_->presentedViewController(), nullptr);
        // On the shortest windows the mini player lies over Home's sounds: a person turns the page down
        // with the wheel, a notch at a time, until they show.
        points.toTheSounds = wheelUntilShown(home_->buttonRadioBtn(), {window_.width() / 2, window_.height() / 3}, 1);
        points.sounds = take(home_->buttonRadioBtn());
        auto* music = dynamic_cast<SetupSoundViewController*>(home_->presentedViewController());
        ASSERT_NE(music, nullptr);
        QWidget* start = music->startStopBtn();
        points.startFace = onTheDesktop(start->mapTo(&window_, start->rect().center()) - QPoint(60, 0));
        points.start = take(start);
        points.stop = take(music->startStopBtn());
    }

    // Clicks the middle of `control` where the window shows it, lets `settle` seconds pass, and returns
    // that point; a failure where the control is missing, reaches past the window (or, for a `partly`
    // shown one, such as a card of a list that runs on below, shows less than a finger's height of
    // itself) or lies under another.
    RoadPoints::Target take(QWidget* control, double settle = 1, bool partly = false) {
        if (!control || !control->isVisible()) {
            ADD_FAILURE() << "a control of the road is not shown";
            return {};
        }
        const QRect whole(control->mapTo(&window_, QPoint(0, 0)), control->size());
        const QRect where = whole & window_.rect();
        EXPECT_TRUE(partly ? where.height() >= 44 && where.width() == whole.width() : where == whole)
            << control->metaObject()->className() << " at " << whole.y() << ".." << whole.bottom() << " in a window "
            << window_.height() << " high";
        QWidget* hit = test::widgetAt(&window_, where.center());
        EXPECT_TRUE(hit == control || control->isAncestorOf(hit)) << hit->metaObject()->className() << " covers "
                                                                   << control->metaObject()->className();
        const RoadPoints::Target taken = target(where.center());
        test::clickAt(&window_, where.center());
        env_.advance(settle);
        return taken;
    }
    // Turns the wheel at `at` a notch at a time, down for a `step` of 1 and up for -1, until `control`
    // shows whole and uncovered (ten notches at most); where and how far it turned.
    RoadPoints::Wheel wheelUntilShown(QWidget* control, QPoint at, int step) {
        RoadPoints::Wheel wheel{onTheDesktop(at), 0};
        while (!uncovered(control) && std::abs(wheel.notches) < 10) {
            test::wheelAt(&window_, at, QPoint(0, -120 * step));
            env_.advance(1);
            wheel.notches += step;
        }
        return wheel;
    }
    // A point on the page just above `row`, clear of its buttons.
    QPoint aboveThe(QWidget* row) const { return row->mapTo(&window_, QPoint(row->width() / 2, 0)) - QPoint(0, 12); }
    // Whether all of `control` lies in the window with nothing over its middle.
    bool uncovered(QWidget* control) {
        const QRect whole(control->mapTo(&window_, QPoint(0, 0)), control->size());
        QWidget* hit = test::widgetAt(&window_, whole.center());
        return window_.rect().contains(whole) && (hit == control || control->isAncestorOf(hit));
    }
    RoadPoints::Target target(QPoint at) {
        QPoint corner = at - QPoint(RoadPoints::kPatch / 2, RoadPoints::kPatch / 2);
        if (scale_ != 1) corner = QPoint(corner.x() / 2 * 2, corner.y() / 2 * 2);  // on whole pixels at 1.5
        const QRect patch = QRect(corner, QSize(RoadPoints::kPatch, RoadPoints::kPatch)) & window_.rect();
        if (scale_ == 1) return {at, patch, window_.grab(patch).toImage()};
        const QRect shown(onTheDesktop(patch.topLeft()), onTheDesktop(patch.bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
        QImage look(shown.size(), QImage::Format_RGB32);
        look.setDevicePixelRatio(scale_);
        window_.render(&look, QPoint(), QRegion(patch));
        look.setDevicePixelRatio(1);
        return {onTheDesktop(at), shown, look};
    }
    QPoint onTheDesktop(QPoint at) const { return (QPointF(at) * scale_).toPoint(); }

    // The screens' size, set once the world is fresh and before the window is made.
    static QSize laidOutAt(QSize size) {
        ScreenMetrics::setSize({static_cast<double>(size.width()), static_cast<double>(size.height())});
        return size;
    }

    test::TestEnvironment env_;
    QSize size_;
    double scale_;
    DevBackend backend_;
    test::CountingInterstitials interstitials_;
    Window window_;
    std::shared_ptr<NavigationController> nav_;
    std::shared_ptr<HomeViewController> home_;
};

// The app executable on `desktop`, over a fresh data folder, the local backend and a session bus of its
// own, up to its onboarding.
struct DesktopApp {
    const test::VirtualDesktop& desktop;
    std::filesystem::path home = test::makeTempFolder("vireloom-app");
    std::filesystem::path runtime = test::makeTempFolder("vireloom-runtime");
    test::PrivateBus bus;
    DevBackend backend;
    QString busName = QString("screen-fit-%1").arg(++connections);
    QProcess process;
    QByteArray out;
    unsigned long window = 0;
    std::string name;  // for the pictures
    double desktopScale;  // what the desktop scales the app by
    inline static std::atomic<int> connections = 0;

    DesktopApp(const test::VirtualDesktop& on, std::string screen, double scale = 1)
        : desktop(on), name(std::move(screen)), desktopScale(scale) {
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        EXPECT_TRUE(backend.start());
        auto env = desktop.appEnvironment(QProcessEnvironment::systemEnvironment(), home, runtime, bus.address(),
                                          QString::fromStdString(backend.baseURL()));
        if (scale != 1) env.insert("QT_SCALE_FACTOR", QString::number(scale));
        process.setProcessEnvironment(env);
        process.start(VIRELOOM_APP_PATH, {});
        if (process.waitForStarted(kProcessDeadlineMs) && printed("===> OnboardingV1ViewController did appear"))
            window = desktop.windowOf(process.processId());
    }
    ~DesktopApp() {
        if (process.state() != QProcess::NotRunning) {
            test::signalProcess(process, SIGTERM);
            process.waitForFinished(kProcessDeadlineMs);
        }
        QDBusConnection::disconnectFromBus(busName);
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(runtime);
    }
    // Whether the app has said `text` `times` times (waiting for it as long as a start may take).
    bool printed(const QByteArray& text, int times = 1) {
        return test::readUntil(process, out, [&](const QByteArray& o) { return o.count(text) >= times; });
    }
    std::string log() { return out.toStdString() + process.readAllStandardError().toStdString(); }
    // Waits until `holds` (what is stored, what the bus or the screen shows), reading the app's output
    // meanwhile; whether it came before the deadline.
    bool until(const std::function<bool()>& holds) {
        for (const QDeadlineTimer deadline(kProcessDeadlineMs); !deadline.hasExpired();) {
            if (holds()) return true;
            if (process.state() == QProcess::NotRunning) return false;
            process.waitForReadyRead(50);
            out += process.readAllStandardOutput();
        }
        return holds();
    }

    // Where the window lies once it is framed and wholly within the work area (or when the wait ends):
    // the window manager frames it after it shows, and the app fits it then.
    Placed placedWithinTheWorkArea() const {
        Placed placed;
        for (const QDeadlineTimer deadline(kProcessDeadlineMs); !deadline.hasExpired(); QThread::msleep(20)) {
            placed = desktop.placement(window);
            if (placed.frame.top() > 0 && desktop.workArea().contains(placed.outer())) break;
        }
        return placed;
    }
    // Waits until the window's picture stands still, as a person waits for a sheet or a page to end
    // its move before clicking, and shows around `target`'s place what the screens laid out here showed
    // there; takes the picture `shot` of the screen when one is named, then clicks there, the pointer
    // moving `wobble` between the press and the release where one is given.
    [[nodiscard]] bool click(const RoadPoints::Target& target, const char* what, const char* shot = nullptr,
                             QPoint wobble = {}) {
        int difference = 0;
        const bool shown = stillShowing(&target, &difference);
        if (!shown) {
            shoot((std::string("not-shown-") + what).c_str());
            test::saveShot(target.look, QString("ScreenFit-%1-expected-%2").arg(QString::fromStdString(name), what));
        }
        EXPECT_TRUE(shown) << what << " does not show still where it was laid out: a difference of " << difference;
        if (shown && shot) shoot(shot);
        const bool clicked =
            shown && (wobble.isNull() ? desktop.clickIn(window, target.at) : desktop.clickIn(window, target.at, wobble));
        EXPECT_TRUE(!shown || clicked) << "xdotool did not click " << what;
        return clicked;
    }
    // Turns the wheel where `wheel` says, the way it says, a notch at a time once the window's picture
    // stands still on `page`: the notches counted in the screens laid out here, then on until `target`
    // shows as laid out (as a person turns it until they see the control: a notch may carry the page a
    // little shorter than there); whether it came within three times the notches counted there.
    [[nodiscard]] bool turn(const RoadPoints::Wheel& wheel, const RoadPoints::Target& target, const char* page) {
        if (wheel.notches == 0) return true;
        for (int notch = 0; notch <= 3 * std::abs(wheel.notches); ++notch) {
            const bool still = stillAfterAMove();
            EXPECT_TRUE(still) << page << " never comes to rest";
            if (!still) return false;
            if (notch >= std::abs(wheel.notches) &&
                lookFrom(desktop.grab(window).copy(target.patch), target.look) <= kSameLook)
                return true;
            const bool turned = desktop.wheelIn(window, wheel.at, wheel.notches > 0);
            EXPECT_TRUE(turned) << "xdotool did not turn the wheel on " << page;
            if (!turned) return false;
        }
        shoot((std::string("not-shown-after-the-wheel-on-") + page).c_str());
        ADD_FAILURE() << page << " never shows the control after " << 3 * std::abs(wheel.notches) << " notches";
        return false;
    }
    // Waits until the window's picture stands still (a sheet has slid away).
    bool stillAfterAMove() {
        return stillShowing(nullptr, nullptr);
    }
    // Whether the window's picture came to stand still for a moment, many times the gap between two
    // pictures of a sheet or a page on the move, and, with a `target`, shows its look around its place
    // (how far it is, as the wait ends, in `difference`). A moment without a change of a shade, such as
    // a mini player's progress makes, counts as still.
    bool stillShowing(const RoadPoints::Target* target, int* difference) {
        QImage still;
        QElapsedTimer since;
        return until([&] {
            const QImage now = desktop.grab(window);
            if (now.isNull()) return false;
            if (still.isNull() || differenceFrom(now, still) != 0) {
                still = now;
                since.start();
            }
            if (target) {
                *difference = lookFrom(now.copy(target->patch), target->look);
                if (*difference > kSameLook) return false;
            }
            return since.elapsed() >= kStillForMs;
        });
    }
    static constexpr int kStillForMs = 300;
    // How far a hand on a mouse or a touchpad often moves the pointer while it clicks: each control of a
    // sheet is clicked so.
    static constexpr QPoint kHandsMove{0, 2};
    // How far a patch of the window is from the look laid out here: the mean difference of a colour
    // channel, 0 to 255.
    static int differenceFrom(const QImage& patch, const QImage& laidOut) {
        return test::pictureDifference(patch, laidOut);
    }
    // How far a patch of the window looks from the look laid out here. On a scaled desktop the app draws
    // its pictures (Home's radio, whose needle moves as it plays) at the desktop's pixels, where the
    // screens laid out here stretch theirs from their own pixels, soft and a part of a pixel aside: the
    // two are compared as a person sees them, in blocks of a few pixels, where a control a notch of the
    // wheel away still looks far apart.
    int lookFrom(const QImage& patch, const QImage& laidOut) const {
        if (desktopScale == 1 || patch.size() != laidOut.size()) return differenceFrom(patch, laidOut);
        const QSize blocks = (patch.size() / kBlock).expandedTo(QSize(1, 1));
        const auto inBlocks = [&](const QImage& image) {
            return image.convertToFormat(QImage::Format_RGB32)
                .scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        return differenceFrom(inBlocks(patch), inBlocks(laidOut));
    }
    static constexpr int kBlock = 8;
    static constexpr int kSameLook = 6;
    // Clicks onboarding's Continue with the mouse, where a window of the app's size shows it, on each page.
    void walkOnboarding(QSize size) {
        const QPoint button = continueButtonIn(size);
        ASSERT_TRUE(QRect(QPoint(0, 0), size).contains(button));
        for (int page = 1; page <= 4; ++page) ASSERT_TRUE(desktop.clickIn(window, button)) << "click " << page;
        EXPECT_TRUE(printed("===> HomeViewController did appear")) << log();
    }
    // The whole screen, with the window on it, for a person to look at (when pictures are asked for).
    void shoot(const char* screen) {
        if (qEnvironmentVariableIsSet("VIRELOOM_SCREENSHOTS"))
            test::saveShot(desktop.grab(), QString("ScreenFit-%1-%2").arg(QString::fromStdString(name), screen));
    }

    // What the app stores: the first column of the first row `sql` reads from its store, or "".
    std::string stored(const char* sql) const {
        sqlite3* db = nullptr;
        std::string value;
        if (sqlite3_open_v2((home / "settings.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* row = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &row, nullptr) == SQLITE_OK && sqlite3_step(row) == SQLITE_ROW &&
                sqlite3_column_text(row, 0))
                value = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            sqlite3_finalize(row);
        }
        sqlite3_close(db);
        return value;
    }
    std::string chapterRead() const { return stored("SELECT json_extract(json, '$.last_read_chapter') FROM books"); }
    std::string readerFont() const {
        return stored("SELECT json_extract(value, '$.textFont') FROM settings_values WHERE key = 'readOption'");
    }
    // What the app tells the desktop of its playing (MPRIS), or "" while it tells nothing.
    QString playback() {
        auto message = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.vireloom", "/org/mpris/MediaPlayer2",
                                                      "org.freedesktop.DBus.Properties", "Get");
        message << "org.mpris.MediaPlayer2.Player" << "PlaybackStatus";
        const QDBusMessage reply = QDBusConnection::connectToBus(bus.address(), busName).call(message);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().front().value<QDBusVariant>().variant().toString()
                   : QString();
    }
    // Clicks `at` and waits until the desktop is told the chapter plays where it was paused, or the
    // other way round.
    void clickToTogglePlaying(const RoadPoints::Target& at, const char* what, const char* shot = nullptr) {
        const QString before = playback();
        ASSERT_TRUE(before == "Playing" || before == "Paused") << what << ": the desktop is told " << before.toStdString();
        ASSERT_TRUE(click(at, what, shot));
        EXPECT_TRUE(until([&] { return playback() == (before == "Playing" ? "Paused" : "Playing"); }))
            << what << ": still " << playback().toStdString();
    }
    // The colour the window shows at `at`.
    QColor colourAt(QPoint at) const {
        const QImage shown = desktop.grab(window);
        return shown.valid(at) ? shown.pixelColor(at) : QColor();
    }

    // The newcomer's road after onboarding, every click where `points` says its control is, each
    // followed by what it does: a screen that appears, what the store keeps, what the desktop is told
    // of the playing, or the colour Start takes.
    void walkTheRoad(const RoadPoints& points) {
        for (const auto& button : points.continueButtons) ASSERT_TRUE(click(button, "Continue"));
        ASSERT_TRUE(printed("===> HomeViewController did appear")) << log();
        ASSERT_TRUE(click(points.search, "Home's search", "home"));
        ASSERT_TRUE(printed("===> SearchMainViewController did appear")) << log();
        ASSERT_TRUE(click(points.firstBook, "the first book found"));
        ASSERT_TRUE(printed("===> OptionsModal did appear")) << log();
        ASSERT_TRUE(click(points.startExplore, "Start Explore", "summary-options", kHandsMove));
        ASSERT_TRUE(printed("===> GuideSummarizingViewController did appear")) << log();
        ASSERT_TRUE(printed("===> DetailViewController did appear")) << log();
        EXPECT_TRUE(until([&] { return stored("SELECT count(*) FROM books") == "1"; }));

        ASSERT_TRUE(click(points.listen, "the switch to listening", "reader-tour"));
        ASSERT_TRUE(click(points.generateAudio, "Generate Audio"));
        ASSERT_TRUE(until([&] { return !playback().isEmpty(); })) << "no chapter was made ready to play";
        EXPECT_FALSE(std::filesystem::is_empty(home / "Documents" / ".HideAudio")) << "no speech was stored";
        ASSERT_NO_FATAL_FAILURE(clickToTogglePlaying(points.play, "the listening player's play", "reader-listening"));
        ASSERT_TRUE(click(points.read, "the switch to reading"));
        for (const auto& [at, what, chapter] : {std::tuple{points.nextPage, "the next page", "1"},
                                                std::tuple{points.nextPage, "the next page", "2"},
                                                std::tuple{points.previousPage, "the page before", "1"}}) {
            ASSERT_TRUE(click(at, what));
            EXPECT_TRUE(until([&] { return chapterRead() == chapter; })) << what << ": the reader keeps " << chapterRead();
        }
        ASSERT_TRUE(click(points.displaySettings, "the display settings", "reader"));
        ASSERT_EQ(readerFont(), "1");
        ASSERT_TRUE(turn(points.toTheFont, points.firstFont, "the display settings"));
        ASSERT_TRUE(click(points.firstFont, "the first font", "display-settings", kHandsMove));
        EXPECT_TRUE(until([&] { return readerFont() == "0"; })) << "the reader keeps font " << readerFont();
        ASSERT_TRUE(click(points.aboveTheSheet, "above the display settings"));
        ASSERT_TRUE(click(points.chapters, "the chapter list"));
        ASSERT_TRUE(click(points.firstChapter, "the first chapter", "chapters", kHandsMove));
        EXPECT_TRUE(until([&] { return chapterRead() == "0"; })) << "the reader keeps " << chapterRead();

        // The reader has gone once its screen ends, after it slid away.
        const QByteArray readerEnds = "========= Deinit <vireloom::DetailViewController";
        ASSERT_TRUE(turn(points.toTheClose, points.closeReader, "the reader"));
        ASSERT_TRUE(click(points.closeReader, "the reader's close"));
        ASSERT_TRUE(printed(readerEnds)) << log();
        ASSERT_NO_FATAL_FAILURE(clickToTogglePlaying(points.miniPlayerButton, "the mini player's button", "search-with-mini-player"));
        ASSERT_TRUE(click(points.miniPlayer, "the mini player"));
        ASSERT_TRUE(printed("===> DetailViewController did appear", 2)) << log();
        ASSERT_TRUE(turn(points.toTheCloseAgain, points.closeReaderAgain, "the reopened reader"));
        ASSERT_TRUE(click(points.closeReaderAgain, "the reopened reader's close"));
        ASSERT_TRUE(printed(readerEnds, 2)) << log();
        ASSERT_TRUE(click(points.closeSearch, "Search's close"));
        ASSERT_TRUE(printed("===> HomeViewController did appear", 2)) << log();

        ASSERT_TRUE(turn(points.toTheSounds, points.sounds, "Home"));
        ASSERT_TRUE(click(points.sounds, "Home's sounds", "home-with-mini-player"));
        ASSERT_TRUE(printed("===> SetupSoundViewController did appear")) << log();
        // Start's face beside its word: dark while the sounds are off, rose while they play.
        const QPoint face = points.startFace;
        const auto looks = [&](const char* colour) {
            return until([&] { return colourAt(face) == QColor(colour); });
        };
        ASSERT_TRUE(looks("#212122")) << colourAt(face).name().toStdString();
        ASSERT_TRUE(click(points.start, "Start", "music"));
        EXPECT_TRUE(looks("#F37580")) << "Start did not start the sounds: " << colourAt(face).name().toStdString();
        shoot("music-playing");
        ASSERT_TRUE(click(points.stop, "Stop"));
        EXPECT_TRUE(looks("#212122")) << "Stop did not stop the sounds: " << colourAt(face).name().toStdString();
    }
};

std::string describe(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

std::string describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
}

struct Screen {
    const char* name;
    QSize size;
    bool shorterThanThePhone;
    int bottomPanel = 30;
    int topPanel = 0;
    double scale = 1;  // what the desktop scales the app by
};

class AppOnScreen : public ::testing::TestWithParam<Screen> {};

}  // namespace

// The app opened on a laptop's or a desktop's screen with panels along its edges (30 pixels along the
// bottom, or 30 along the top and 40 along the bottom), perhaps scaled by the desktop, and a window
// manager that frames the window with a title bar: the whole window, frame and all, lies in the area the
// panels leave; where that area has the room the window is the phone's 393 × 852, on a shorter one as
// wide and as tall as fits. On the short screens a newcomer's road is clicked with the mouse on the X
// server, each click where the app's screens lay that control out at the window's size, each followed by
// what it does: onboarding into Home, the tour's search and book, Start Explore, the reader's listening
// and its player, its page strip and bottom row, the mini player, and Music's Start and Stop.
TEST_P(AppOnScreen, TheWindowFitsTheAreaBesideThePanelsAndANewcomersRoadIsClickedThere) {
    const Screen& screen = GetParam();
    test::VirtualDesktop desktop(screen.size, screen.bottomPanel);
    ASSERT_EQ(desktop.problem(), "");
    if (screen.topPanel > 0) {
        ASSERT_TRUE(desktop.putUpPanel(screen.topPanel, test::VirtualDesktop::Edge::top)) << desktop.problem();
    }
    ASSERT_EQ(desktop.workArea(), QRect(0, screen.topPanel, screen.size.width(),
                                        screen.size.height() - screen.topPanel - screen.bottomPanel));
    DesktopApp app(desktop, screen.name, screen.scale);
    if (app.bus.missing()) GTEST_SKIP() << "dbus-daemon is missing";
    ASSERT_NE(app.window, 0u) << app.log();

    const Placed placed = app.placedWithinTheWorkArea();
    EXPECT_GT(placed.frame.top(), 0) << "no title bar";
    EXPECT_TRUE(desktop.workArea().contains(placed.outer())) << "the window with its frame at " << describe(placed.outer());
    // The app's own pixels: the desktop's, shrunk by its scale.
    const auto own = [&](QSize shown) { return (QSizeF(shown) / screen.scale).toSize(); };
    const QSize room = own(desktop.workArea().size().shrunkBy(placed.frame));
    const QSize size = own(placed.client.size());
    if (screen.scale == 1)
        EXPECT_EQ(describe(size), describe(screen.shorterThanThePhone ? QSize(393, room.height()) : QSize(393, 852)));
    else  // the scaled frame and area round to the app's pixels either way
        EXPECT_LE(std::abs(size.height() - room.height()), 1) << describe(size) << " in " << describe(room);
    app.shoot("onboarding");
    if (!screen.shorterThanThePhone) return;

    RoadPoints points;
    {
        const RoadLaidOutHere here(size, screen.scale);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "the road does not hold in the app's screens at this size";
        points = here.points;
    }
    app.walkTheRoad(points);
}

INSTANTIATE_TEST_SUITE_P(Screens, AppOnScreen,
                         ::testing::Values(Screen{"1366x768", {1366, 768}, true}, Screen{"1280x720", {1280, 720}, true},
                                           Screen{"1280x720WithTwoPanels", {1280, 720}, true, 40, 30},
                                           Screen{"1920x1080", {1920, 1080}, false},
                                           // a window of about 477 of the app's pixels
                                           Screen{"1366x768At150Percent", {1366, 768}, true, 30, 0, 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A panel that comes while the window is open leaves it less room: the window fits again, and what it
// had laid out follows (Continue, at the bottom, is still clicked into Home).
TEST(ScreenFit, TheOpenWindowFitsAgainWhenTheAreaBesideItShrinks) {
    test::VirtualDesktop desktop({1366, 768}, 0);
    ASSERT_EQ(desktop.problem(), "");
    DesktopApp app(desktop, "1366x768-without-a-panel");
    ASSERT_NE(app.window, 0u) << app.log();
    const Placed before = app.placedWithinTheWorkArea();
    EXPECT_EQ(describe(before.client.size()), describe(QSize(393, 768 - before.frame.top() - before.frame.bottom())));

    ASSERT_TRUE(desktop.putUpPanel(30)) << desktop.problem();
    const Placed after = app.placedWithinTheWorkArea();
    EXPECT_TRUE(desktop.workArea().contains(after.outer())) << "the window with its frame at " << describe(after.outer());
    EXPECT_EQ(describe(after.client.size()), describe(QSize(393, 738 - after.frame.top() - after.frame.bottom())));
    app.walkOnboarding(after.client.size());
}
