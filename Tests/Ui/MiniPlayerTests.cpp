#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QTest>

#include "Components/Others/ElidedLabel.h"
#include "Components/Others/CoverTextColor.h"
#include "Components/Others/MiniPlayerView.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/SymbolButton.h"
#include "Desktop/MprisNowPlaying.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Managers/MiniPlayerManager.h"
#include "Platform/NowPlayingInfoCenter.h"
#include "Platform/RemoteCommandCenter.h"
#include "Services/AudioFileService.h"
#include "Services/AudioPlayerService.h"
#include "Services/ChapterPlaylist.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/FreshStores.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/PrivateBus.h"
#include "Support/Ui/ProcessOutput.h"
#include "Support/Ui/RecordingScreen.h"
#include "Views/Audio/AudioPlayerView.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Overview/CoverViewController.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Settings/SettingViewController.h"

using namespace vireloom;

namespace {

// A book of `count` chapters: the first `done` summarised, those in `withAudio` with a stored file.
BookModel book(const std::string& id, int count, int done, std::vector<int> withAudio = {}) {
    return test::BookBuilder(id).title("The Quiet Sea").author("Mara Lind").thumb("book_sample_3")
        .chapters(count, [&](int i) {
            const bool audio = std::find(withAudio.begin(), withAudio.end(), i) != withAudio.end();
            const std::string chapterId = "c" + std::to_string(i);
            return test::ChapterBuilder(chapterId)
                .title("Tide " + std::to_string(i))
                .done(i < done)
                .audio(audio ? std::optional(test::saveSampleAudio(id + "_" + chapterId, i)) : std::nullopt);
        });
}

struct Fixture {
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<test::RecordingScreen> home = test::RecordingScreen::make("home", journal, colorCream());
    MiniPlayerManager& manager = MiniPlayerManager::shared();
    ChapterPlaylist& playlist = ChapterPlaylist::shared();

    Fixture() {
        test::freshStores(env);
        // No test publishes on the person's own session bus.
        MprisNowPlaying::shared().setConnection(QDBusConnection("no-bus"));
        window.setRootViewController(home);
        window.makeKeyAndVisible();
        manager.stopMiniPlayer();
        AudioPlayerService::shared().speedAudio = 1.0f;
    }
    ~Fixture() { manager.stopMiniPlayer(); }

    void listen(const BookModel& b, int index, bool autoPlay) {
        playlist.playlist = b.chapters;
        playlist.currentIndex = index;
        playlist.setIdBook(b.id);
        playlist.playCurrentChapter(autoPlay);
    }
    BookModel stored(const std::string& id) {
        for (auto& b : ModelManagerImpl::shared().libraryPublisher.value())
            if (b.id == id) return b;
        return {};
    }
    DetailViewController* presentedDetail() {
        auto* nav = dynamic_cast<NavigationController*>(home->presentedViewController());
        return nav ? dynamic_cast<DetailViewController*>(nav->topViewController()) : nullptr;
    }
};

}  // namespace

TEST(MiniPlayerView, ShowsTheChapterAndStoresTheBooksProgress) {
    Fixture f;
    struct Case {
        int count, index;
        QString label;
        float percent;
    };
    const Case cases[] = {{10, 2, "Chapter 3: Tide 2", 30.0f}, {1, 0, "Chapter 1: Tide 0", 100.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string id = "b" + std::to_string(c.count);
        ModelManagerImpl::shared().addBookToLibrary(book(id, c.count, c.count));
        MiniPlayerView view;
        EXPECT_EQ(view.chapterLabel()->text(), "Unknown");
        view.configureMiniPlayer(QString("Tide %1").arg(c.index), c.index, id);
        EXPECT_EQ(view.chapterLabel()->text(), c.label);
        EXPECT_EQ(view.infoBookLabel()->text(), "The Quiet Sea • Mara Lind");
        EXPECT_FLOAT_EQ(f.stored(id).lastReadPercent, c.percent);
        EXPECT_EQ(f.stored(id).lastReadChapter, c.index);
        EXPECT_EQ(view.countArr, c.count);
    }
    // A book that is not in the library changes only the chapter line.
    MiniPlayerView view;
    view.configureMiniPlayer("Tide 4", 4, "b10");
    view.configureMiniPlayer("Elsewhere", 0, "gone");
    EXPECT_EQ(view.chapterLabel()->text(), "Chapter 1: Elsewhere");
    EXPECT_EQ(view.infoBookLabel()->text(), "The Quiet Sea • Mara Lind");
    EXPECT_EQ(view.currentIndex, 4);

    // A chapter title longer than the card ends with an ellipsis and keeps its whole text.
    view.resize(353, 65);
    view.show();
    view.configureMiniPlayer("The Long and Winding Road Back Home Through Every Season of the Year", 0, "gone");
    auto* chapter = qobject_cast<ElidedLabel*>(view.chapterLabel());
    ASSERT_NE(chapter, nullptr);
    EXPECT_TRUE(chapter->text().endsWith("of the Year"));
    EXPECT_TRUE(chapter->shownText().endsWith(QChar(0x2026))) << chapter->shownText().toStdString();
    EXPECT_LE(chapter->fontMetrics().horizontalAdvance(chapter->shownText()), chapter->width());
    test::saveGalleryShot(&view, "MiniPlayer-long-chapter-title", colorCream());
    EXPECT_EQ(f.stored("b10").lastReadChapter, 4);
}

TEST(MiniPlayerView, NextAndPlayGoWhereTheChapterCanBeHeard) {
    Fixture f;
    // Chapter 1: next (2) summarised with audio. Chapter 2: next (3) summarised, no audio.
    // Chapter 3: next (4) not summarised. Chapter 4: the last.
    ModelManagerImpl::shared().addBookToLibrary(book("b", 5, 4, {1, 2}));
    struct Case {
        int index;
        std::string next;
        std::string play;
    };
    const Case cases[] = {
        {1, "next", "toggle"}, {2, "open 3", "toggle"}, {3, "open 3", "open 3"}, {4, "open 4", "open 4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        MiniPlayerView view;
        std::vector<std::string> calls;
        view.tapAction = [&](int i) { calls.push_back("open " + std::to_string(i)); };
        view.nextAction = [&] { calls.push_back("next"); };
        view.configureMiniPlayer("x", c.index, "b");
        view.nextButton()->click();
        f.env.advance(0.3);
        EXPECT_EQ(calls, std::vector<std::string>{c.next});
        calls.clear();
        view.playPauseButton()->click();
        EXPECT_EQ(calls, c.play == "toggle" ? std::vector<std::string>{} : std::vector<std::string>{c.play});
        calls.clear();
        view.button()->click();
        EXPECT_EQ(calls, std::vector<std::string>{"open " + std::to_string(c.index)});
    }

    // Rapid taps on next: the first at once, the last when 300 ms have passed.
    MiniPlayerView view;
    int nexts = 0;
    view.nextAction = [&] { ++nexts; };
    view.configureMiniPlayer("x", 1, "b");
    for (int i = 0; i < 5; ++i) {
        view.nextButton()->click();
        f.env.advance(0.05);
    }
    EXPECT_EQ(nexts, 1);
    f.env.advance(0.3);
    EXPECT_EQ(nexts, 2);

    // A chapter whose file is not there opens, to generate its audio, rather than playing nothing.
    AudioFileService::shared().deleteAudio("b_c2");
    std::vector<std::string> calls;
    view.tapAction = [&](int i) { calls.push_back("open " + std::to_string(i)); };
    view.configureMiniPlayer("x", 1, "b");
    f.env.advance(0.3);
    view.nextButton()->click();
    view.configureMiniPlayer("x", 2, "b");
    view.playPauseButton()->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"open 2", "open 2"}));
    EXPECT_EQ(nexts, 2);
}

TEST(MiniPlayerManager, PlaysTheBookFollowsThePlayerAndAdvancesToSummarisedChapters) {
    Fixture f;
    // Chapters 0-2 summarised with audio, 3 summarised without, 4 not summarised.
    ModelManagerImpl::shared().addBookToLibrary(book("b", 5, 4, {0, 1, 2}));
    auto& player = AudioPlayerService::shared();
    const BookModel b = f.stored("b");

    f.listen(b, 0, true);
    MiniPlayerView* card = f.manager.miniMusicPlayerView();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->parentWidget(), &f.window);
    EXPECT_TRUE(card->isHidden());  // the screens show it
    EXPECT_EQ(card->geometry(), QRect(20, f.window.height() - 98, f.window.width() - 40, 65));
    EXPECT_EQ(player.fileName, "b_c0");
    EXPECT_TRUE(player.isPlaying.value());
    EXPECT_EQ(card->playPauseImageName(), "ic_pause");
    auto info = NowPlayingInfoCenter::shared().nowPlayingInfo.value();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "The Quiet Sea");
    EXPECT_EQ(info->artist, "Tide 0");
    ASSERT_TRUE(info->artworkPath);
    EXPECT_EQ(QImage(QString::fromStdString(*info->artworkPath)).size(), QSize(210, 288));
    // The refresh timer brings the new file's length in within a second.
    f.env.advance(1.0);
    EXPECT_DOUBLE_EQ(NowPlayingInfoCenter::shared().nowPlayingInfo.value()->playbackDuration.value(), player.duration.value());

    f.manager.setMiniPlayerHidden(false);
    f.env.advance(0.1);
    test::saveGalleryShot(&f.window, "MiniPlayer-home", colorCream());

    // Playing again installs the commands once.
    f.playlist.playCurrentChapter(true);
    EXPECT_EQ(RemoteCommandCenter::shared().playCommand.targetCount(), 1u);
    EXPECT_EQ(RemoteCommandCenter::shared().stopCommand.targetCount(), 1u);
    EXPECT_FALSE(RemoteCommandCenter::shared().nextTrackCommand.hasTargets());

    // Pause from the lock screen: the icon and the record follow at once.
    RemoteCommandCenter::shared().pauseCommand.perform();
    EXPECT_FALSE(player.isPlaying.value());
    EXPECT_EQ(card->playPauseImageName(), "ic_play");
    EXPECT_EQ(NowPlayingInfoCenter::shared().nowPlayingInfo.value()->playbackRate, 0.0);

    struct Step {
        int from;
        int index;
        bool playing;
        std::optional<std::string> file;
    };
    const Step steps[] = {
        {0, 1, true, "b_c1"},          // next summarised with audio: moves on and plays
        {2, 3, false, std::nullopt},    // next summarised without audio: becomes current, player stopped
        {3, 3, false, std::nullopt},    // next not summarised: stays
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.from);
        f.playlist.currentIndex = s.from;
        f.playlist.playNextChapter();
        EXPECT_EQ(f.playlist.currentIndex, s.index);
        EXPECT_EQ(player.isPlaying.value(), s.playing);
        EXPECT_EQ(player.fileName, s.file);
        EXPECT_EQ(card->chapterLabel()->text(), QString("Chapter %1: Tide %2").arg(s.index + 1).arg(s.index));
    }
    f.playlist.currentIndex = 1;
    f.playlist.playCurrentChapter(true);
    f.playlist.currentIndex = 2;  // chapter 2 is summarised with audio and the next is the stopper above
    test::ConsoleCapture console;
    f.playlist.playlist.resize(3);  // make chapter 2 the last
    f.playlist.playNextChapter();
    EXPECT_EQ(f.playlist.currentIndex, 2);
    EXPECT_EQ(player.fileName, "b_c2");
    EXPECT_FALSE(player.isPlaying.value());
    EXPECT_EQ(player.currentTime.value(), 0.0);
    EXPECT_TRUE(console.contains("🎵 Playlist đã hết"));

    // An index past the list does nothing.
    f.playlist.currentIndex = 3;
    f.playlist.playCurrentChapter(true);
    EXPECT_EQ(player.fileName, "b_c2");
}

TEST(MiniPlayerManager, RemovingThePlayingBookClearsEverythingAndATapOpensListenMode) {
    Fixture f;
    ModelManagerImpl::shared().addBookToLibrary(book("b", 3, 3, {0, 1}));
    ModelManagerImpl::shared().addBookToLibrary(book("other", 1, 1, {0}));
    f.listen(f.stored("b"), 1, true);
    MiniPlayerView* card = f.manager.miniMusicPlayerView();
    ASSERT_TRUE(card);

    card->button()->click();
    DetailViewController* detail = f.presentedDetail();
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->isReadMode);
    EXPECT_TRUE(detail->isCover);
    EXPECT_EQ(detail->currentIndex, 1);
    EXPECT_EQ(detail->bookModel->id, "b");
    f.home->dismiss(false);
    f.env.advance(1);

    ModelManagerImpl::shared().removeBookFromLibrary("b");
    EXPECT_FALSE(f.manager.miniMusicPlayerView());
    EXPECT_FALSE(NowPlayingInfoCenter::shared().nowPlayingInfo.value());
    EXPECT_FALSE(AudioPlayerService::shared().isLoaded());
    EXPECT_FALSE(RemoteCommandCenter::shared().pauseCommand.hasTargets());
    // The playlist stays, but its book is gone: playing it does nothing.
    f.playlist.playCurrentChapter(true);
    EXPECT_FALSE(f.manager.miniMusicPlayerView());

    f.listen(f.stored("other"), 0, false);
    ASSERT_TRUE(f.manager.miniMusicPlayerView());
    EXPECT_NE(f.manager.miniMusicPlayerView(), card);
}

namespace {

// The app's lock screen on a private bus with a chapter of book "b" playing, and a desktop on the same bus
// that calls it and reads its properties. Connections named `name`-app and `name`-desktop.
struct PlayingOnABus {
    QDBusConnection server;
    QDBusConnection client;

    PlayingOnABus(Fixture& f, const QString& address, const QString& name)
        : server(QDBusConnection::connectToBus(address, name + "-app")),
          client(QDBusConnection::connectToBus(address, name + "-desktop")) {
        MprisNowPlaying::shared().setConnection(server);
        ModelManagerImpl::shared().addBookToLibrary(book("b", 2, 2, {0}));
        f.listen(f.stored("b"), 0, true);
    }
    QDBusMessage call(const QString& iface, const QString& member, const QVariantList& args = {}) {
        auto msg = QDBusMessage::createMethodCall(MprisNowPlaying::kServiceName, MprisNowPlaying::kObjectPath, iface, member);
        msg.setArguments(args);
        QDBusPendingCall pending = client.asyncCall(msg);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, test::kProcessDeadlineMs));
        return pending.reply();
    }
    QVariant property(const QString& name) {
        auto reply = call("org.freedesktop.DBus.Properties", "Get", {"org.mpris.MediaPlayer2.Player", name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
};

// Every playback status a desktop on the bus hears announced, in order.
class StatusListener : public QObject {
    Q_OBJECT
public:
    QStringList heard;
public slots:
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&) {
        if (interface == "org.mpris.MediaPlayer2.Player" && properties.contains("PlaybackStatus"))
            heard << properties.value("PlaybackStatus").toString();
    }
};

}  // namespace

TEST(MprisNowPlaying, PublishesTheRecordAndPassesCommandsOnAPrivateBus) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    const QString address = bus.address();
    {
        Fixture f;
        PlayingOnABus desktop(f, address, "mpris");
        ASSERT_TRUE(desktop.server.isConnected());
        ASSERT_TRUE(MprisNowPlaying::shared().isPublished());
        f.env.advance(1.0);  // the refresh brings in the new file's length
        EXPECT_EQ(desktop.property("PlaybackStatus").toString(), "Playing");
        const QVariantMap meta = qdbus_cast<QVariantMap>(desktop.property("Metadata"));
        EXPECT_EQ(meta.value("xesam:title").toString(), "The Quiet Sea");
        EXPECT_EQ(qdbus_cast<QStringList>(meta.value("xesam:artist")), QStringList{"Tide 0"});
        EXPECT_TRUE(meta.value("mpris:artUrl").toString().startsWith("file://"));

        desktop.call("org.mpris.MediaPlayer2.Player", "PlayPause");
        EXPECT_FALSE(AudioPlayerService::shared().isPlaying.value());
        EXPECT_EQ(desktop.property("PlaybackStatus").toString(), "Paused");
        desktop.call("org.mpris.MediaPlayer2.Player", "Play");
        EXPECT_TRUE(AudioPlayerService::shared().isPlaying.value());
        desktop.call("org.mpris.MediaPlayer2.Player", "Stop");
        EXPECT_FALSE(AudioPlayerService::shared().isLoaded());
        // The card still shows the chapter; the lock screen shows it stopped.
        EXPECT_EQ(f.manager.miniMusicPlayerView()->chapterLabel()->text(), "Chapter 1: Tide 0");
        f.env.advance(1.0);
        EXPECT_EQ(desktop.property("PlaybackStatus").toString(), "Stopped");

        ModelManagerImpl::shared().removeBookFromLibrary("b");
        EXPECT_FALSE(MprisNowPlaying::shared().isPublished());
    }
    QDBusConnection::disconnectFromBus("mpris-app");
    QDBusConnection::disconnectFromBus("mpris-desktop");
}

// The desktop's Stop, on a chapter playing or resting, is told as stopped at once, in the property and in
// the change announced: a desktop following the status never hears "Paused" on the way.
TEST(MprisNowPlaying, AStopIsToldAsStoppedAtOnce) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    const QString address = bus.address();
    for (const bool pausedFirst : {false, true}) {
        SCOPED_TRACE(pausedFirst ? "paused" : "playing");
        Fixture f;
        PlayingOnABus desktop(f, address, "mpris-stop");
        ASSERT_TRUE(desktop.server.isConnected());
        ASSERT_TRUE(MprisNowPlaying::shared().isPublished());
        f.env.advance(1.0);  // the refresh brings in the file's length
        if (pausedFirst) AudioPlayerService::shared().pauseAudio();
        f.env.advance(1.0);

        auto status = [&] { return desktop.property("PlaybackStatus").toString(); };
        EXPECT_EQ(status().toStdString(), pausedFirst ? "Paused" : "Playing");
        StatusListener listener;
        ASSERT_TRUE(desktop.client.connect(QString(), MprisNowPlaying::kObjectPath, "org.freedesktop.DBus.Properties",
                                           "PropertiesChanged", &listener,
                                           SLOT(changed(QString, QVariantMap, QStringList))));
        status();  // a round trip: the bus has the listener's match before the stop

        desktop.call("org.mpris.MediaPlayer2.Player", "Stop");
        EXPECT_FALSE(AudioPlayerService::shared().isLoaded());
        EXPECT_EQ(status().toStdString(), "Stopped") << "before the clock moves on";
        // The refresh a second later changes nothing a desktop hears.
        f.env.advance(2.0);
        EXPECT_EQ(status().toStdString(), "Stopped");
        EXPECT_TRUE(QTest::qWaitFor([&] { return listener.heard.contains("Stopped"); }, test::kProcessDeadlineMs));
        EXPECT_EQ(listener.heard.join(", ").toStdString(), "Stopped") << "what the desktop heard, in order";
    }
    QDBusConnection::disconnectFromBus("mpris-stop-app");
    QDBusConnection::disconnectFromBus("mpris-stop-desktop");
}

namespace {

// Whether a person sees the card: the widget at its centre is the card or part of it.
bool cardSeen(Window& window, QWidget* card) {
    if (!card || !card->isVisible()) return false;
    QWidget* at = window.childAt(card->mapTo(&window, card->rect().center()));
    return at && (at == card || card->isAncestorOf(at));
}

// A chapter of book "b" playing, its card shown over the home screen.
MiniPlayerView* playingCardOnHome(Fixture& f) {
    ModelManagerImpl::shared().addBookToLibrary(book("b", 2, 2, {0}));
    f.listen(f.stored("b"), 0, true);
    f.manager.setMiniPlayerHidden(false);  // as Home does each time it appears
    return f.manager.miniMusicPlayerView();
}

// A click where a person would click: at `at` in the window, delivered to whatever lies there.
void clickAt(Window& window, QPoint at) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at); }

QPoint centreInWindow(Window& window, QWidget* widget) { return widget->mapTo(&window, widget->rect().center()); }

QColor statusBarPixel(Window& window) { return window.grab().toImage().pixelColor(5, Window::statusBarHeight / 2); }

std::shared_ptr<SearchMainViewController> presentSearch(Fixture& f) {
    auto search = std::make_shared<SearchMainViewController>();
    search->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    f.home->present(search, true);
    f.env.advance(1);
    return search;
}

// Search's popups, each shown as Search shows it.
// The popup hides the card and dims the status bar; a click on the card's place lands on the popup's dim,
// which closes it, and no listen screen opens.
void expectPopupOverTheCard(Fixture& f, SearchMainViewController& search, QWidget* card, QWidget* popup,
                            const QColor& bar, const QString& shot) {
    EXPECT_FALSE(cardSeen(f.window, card)) << "the popup lies over the card";
    const QColor dimmed = statusBarPixel(f.window);
    EXPECT_LT(relativeLuminance(dimmed), relativeLuminance(bar) / 4)
        << "the status bar is dimmed with the screen: " << dimmed.name().toStdString();
    test::saveGalleryShot(&f.window, shot, colorCream());

    clickAt(f.window, centreInWindow(f.window, card));
    f.env.advance(1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(search.presentedViewController(), nullptr);
    EXPECT_TRUE(cardSeen(f.window, card));
    EXPECT_EQ(statusBarPixel(f.window), bar);
}

struct SearchPopup {
    const char* popup;
    std::function<QWidget*(SearchMainViewController&)> show;
};
std::vector<SearchPopup> searchPopups() {
    return {
        {"error", [](SearchMainViewController& s) -> QWidget* {
             s.showErrorPopup();
             return s.errorPopup();
         }},
        {"notification", [](SearchMainViewController& s) -> QWidget* {
             s.showNotificationPopup(NotificationPopupType::cancelSearch);
             return s.notiPopup();
         }},
    };
}

// Without a server, Search opens on its error popup: tapped away, beside the card's place.
void tapAwaySearchsOpeningPopup(Fixture& f, SearchMainViewController& search) {
    if (!search.errorPopup()->isVisible()) return;
    clickAt(f.window, QPoint(f.window.width() / 2, Window::statusBarHeight + 10));
    f.env.advance(1);
}

}  // namespace

TEST(MiniPlayerLayering, TheCardShowsOverThePresentedSearchAndUnderWhatCoversIt) {
    Fixture f;
    MiniPlayerView* card = playingCardOnHome(f);
    ASSERT_TRUE(card);
    EXPECT_TRUE(cardSeen(f.window, card));

    auto search = presentSearch(f);
    // Search's opening error popup covers the card until it is tapped away.
    if (search->errorPopup()->isVisible()) {
        EXPECT_FALSE(cardSeen(f.window, card));
    }
    tapAwaySearchsOpeningPopup(f, *search);
    EXPECT_TRUE(cardSeen(f.window, card)) << "Search shows the card over itself";
    test::saveGalleryShot(&f.window, "MiniPlayer-over-search", colorCream());

    // A sheet over Search covers the card until it goes.
    auto sheet = test::RecordingScreen::make("sheet", f.journal, colorCream());
    search->present(sheet, true);
    f.env.advance(1);
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(cardSeen(f.window, card));
    sheet->dismiss(true);
    f.env.advance(1);
    EXPECT_TRUE(cardSeen(f.window, card));

    // Settings and the overview page hide it; back on Search it shows again.
    auto settings = std::make_shared<SettingViewController>();
    settings->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    search->present(settings, true);
    f.env.advance(1);
    EXPECT_FALSE(card->isVisible());
    settings->dismiss(true);
    f.env.advance(1);
    EXPECT_TRUE(cardSeen(f.window, card));
    auto overview = std::make_shared<CoverViewController>();
    overview->bookModel = f.stored("b");
    overview->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    search->present(overview, true);
    f.env.advance(1);
    EXPECT_FALSE(card->isVisible());
    overview->dismiss(true);
    f.env.advance(1);
    EXPECT_TRUE(cardSeen(f.window, card));
}

TEST(MiniPlayerLayering, APopupOverSearchCoversTheCardTakesItsClicksAndDimsTheStatusBar) {
    const std::vector<SearchPopup> cases = searchPopups();
    Fixture f;
    UserDefaultService::shared().setIsShowGuide(false);  // past the tour: its screens close and show no spotlight
    playingCardOnHome(f);
    auto search = presentSearch(f);
    MiniPlayerView* card = f.manager.miniMusicPlayerView();
    ASSERT_TRUE(card);
    tapAwaySearchsOpeningPopup(f, *search);
    ASSERT_FALSE(search->errorPopup()->isVisible());
    ASSERT_TRUE(cardSeen(f.window, card));
    const QColor bar = statusBarPixel(f.window);
    for (const SearchPopup& c : cases) {
        SCOPED_TRACE(c.popup);
        QWidget* popup = c.show(*search);
        f.env.advance(1);
        expectPopupOverTheCard(f, *search, card, popup, bar, QString("MiniPlayer-under-search-%1-popup").arg(c.popup));
    }
    // With nothing over it, the card opens the listen screen.
    clickAt(f.window, centreInWindow(f.window, card->button()));
    f.env.advance(1);
    EXPECT_NE(search->presentedViewController(), nullptr);
}

TEST(MiniPlayerLayering, TheListenScreenLiesAlikeFromTheCardAndFromTheOverview) {
    Fixture f;
    UserDefaultService::shared().setIsShowGuide(false);  // past the tour: its screens close and show no spotlight
    MiniPlayerView* card = playingCardOnHome(f);
    ASSERT_TRUE(cardSeen(f.window, card));

    struct Placed {
        QRect view;
        QPoint close;
    };
    const auto placed = [&](DetailViewController* detail) {
        return Placed{QRect(detail->view()->mapTo(&f.window, QPoint()), detail->view()->size()),
                      centreInWindow(f.window, detail->screenHeaderDetail()->closeButton())};
    };

    clickAt(f.window, centreInWindow(f.window, card->button()));
    f.env.advance(1);
    DetailViewController* fromCard = f.presentedDetail();
    ASSERT_TRUE(fromCard);
    ASSERT_FALSE(fromCard->isReadMode);
    const Placed cardEntry = placed(fromCard);
    test::saveGalleryShot(&f.window, "Listen-from-mini-player", colorCream());
    clickAt(f.window, cardEntry.close);
    f.env.advance(1);
    ASSERT_EQ(f.home->presentedViewController(), nullptr);

    auto overview = std::make_shared<CoverViewController>();
    overview->bookModel = f.stored("b");
    overview->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    f.home->present(overview, true);
    f.env.advance(1);
    clickAt(f.window, centreInWindow(f.window, overview->listenButton()));
    f.env.advance(1);
    auto* nav = dynamic_cast<NavigationController*>(overview->presentedViewController());
    ASSERT_TRUE(nav);
    auto* fromOverview = dynamic_cast<DetailViewController*>(nav->topViewController());
    ASSERT_TRUE(fromOverview);
    const Placed overviewEntry = placed(fromOverview);
    test::saveGalleryShot(&f.window, "Listen-from-overview", colorCream());

    EXPECT_EQ(cardEntry.view, overviewEntry.view);
    EXPECT_EQ(cardEntry.view, f.window.rect());
    EXPECT_EQ(cardEntry.close, overviewEntry.close);
}

TEST(MiniPlayerLayering, SearchShowsACardMadeAfterItAppeared) {
    // As in the tour: Search appears before anything plays, the reader opens over it and its chapter
    // starts playing there.
    Fixture f;
    UserDefaultService::shared().setIsShowGuide(false);  // past the tour: its screens close and show no spotlight
    ModelManagerImpl::shared().addBookToLibrary(book("b", 2, 2, {0}));
    auto search = presentSearch(f);
    tapAwaySearchsOpeningPopup(f, *search);
    EXPECT_FALSE(f.manager.miniMusicPlayerView());
    DetailViewController::openReader(*search, f.stored("b"));
    f.env.advance(1);
    auto* nav = dynamic_cast<NavigationController*>(search->presentedViewController());
    ASSERT_TRUE(nav);
    auto* reader = dynamic_cast<DetailViewController*>(nav->topViewController());
    ASSERT_TRUE(reader);
    f.listen(f.stored("b"), 0, true);
    MiniPlayerView* card = f.manager.miniMusicPlayerView();
    ASSERT_TRUE(card);
    EXPECT_FALSE(cardSeen(f.window, card)) << "the reader covers it";

    clickAt(f.window, centreInWindow(f.window, reader->screenHeaderDetail()->closeButton()));
    f.env.advance(1);
    ASSERT_EQ(search->presentedViewController(), nullptr);
    EXPECT_TRUE(cardSeen(f.window, card));
    test::saveGalleryShot(&f.window, "MiniPlayer-on-search-after-the-reader", colorCream());
}

TEST(MiniPlayerLayering, APopupUpBeforeTheCardComesStaysOverItTakesItsClicksAndDimsTheStatusBar) {
    // The popup is up on Search while the reader lies over it; a chapter plays and the reader closes,
    // so the card comes into Search after the popup: first a new card, then the same card coming back.
    Fixture f;
    UserDefaultService::shared().setIsShowGuide(false);  // past the tour: its screens close and show no spotlight
    ModelManagerImpl::shared().addBookToLibrary(book("b", 2, 2, {0}));
    auto search = presentSearch(f);
    tapAwaySearchsOpeningPopup(f, *search);
    ASSERT_FALSE(search->errorPopup()->isVisible());
    const QColor bar = statusBarPixel(f.window);
    for (const SearchPopup& c : searchPopups()) {
        SCOPED_TRACE(c.popup);
        QWidget* popup = c.show(*search);
        f.env.advance(1);
        DetailViewController::openReader(*search, f.stored("b"));
        f.env.advance(1);
        auto* nav = dynamic_cast<NavigationController*>(search->presentedViewController());
        ASSERT_TRUE(nav);
        auto* reader = dynamic_cast<DetailViewController*>(nav->topViewController());
        ASSERT_TRUE(reader);
        f.listen(f.stored("b"), 0, true);
        MiniPlayerView* card = f.manager.miniMusicPlayerView();
        ASSERT_TRUE(card);
        clickAt(f.window, centreInWindow(f.window, reader->screenHeaderDetail()->closeButton()));
        f.env.advance(1);
        ASSERT_EQ(search->presentedViewController(), nullptr);
        ASSERT_TRUE(popup->isVisible());
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(search->view()->isAncestorOf(card)) << "the card lies in Search";
        expectPopupOverTheCard(f, *search, card, popup, bar, QString("MiniPlayer-under-an-earlier-%1-popup").arg(c.popup));
    }
}

TEST(MprisNowPlaying, IntrospectsOnAPrivateBusAndReportsTheSpeedAndSeeks) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    const QString address = bus.address();
    QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
    busEnv.insert("DBUS_SESSION_BUS_ADDRESS", address);
    // A desktop tool run against the private bus, the app answering meanwhile.
    auto gdbus = [&](const QStringList& args) {
        QProcess tool;
        tool.setProcessEnvironment(busEnv);
        tool.start("gdbus", args);
        if (!tool.waitForStarted(test::kProcessDeadlineMs)) return QString("(gdbus missing)");
        EXPECT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, test::kProcessDeadlineMs));
        return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    };
    const QStringList target = {"--session", "--dest", MprisNowPlaying::kServiceName, "--object-path",
                                MprisNowPlaying::kObjectPath};
    {
        Fixture f;
        auto server = QDBusConnection::connectToBus(address, "mpris-app-2");
        ASSERT_TRUE(server.isConnected());
        MprisNowPlaying::shared().setConnection(server);
        ModelManagerImpl::shared().addBookToLibrary(book("b", 2, 2, {0}));
        f.listen(f.stored("b"), 0, true);
        ASSERT_TRUE(MprisNowPlaying::shared().isPublished());
        f.env.advance(1.0);  // the refresh brings in the file's length
        auto& player = AudioPlayerService::shared();
        player.setSpeed(1.5f);

        const QString shape = gdbus(QStringList{"introspect"} + target);
        EXPECT_TRUE(shape.contains("interface org.mpris.MediaPlayer2.Player {")) << shape.toStdString();
        EXPECT_TRUE(shape.contains("interface org.mpris.MediaPlayer2 {")) << shape.toStdString();
        EXPECT_TRUE(shape.contains("readwrite d Rate")) << shape.toStdString();
        EXPECT_TRUE(shape.contains("Seeked(")) << shape.toStdString();

        auto property = [&](const QString& name) {
            return gdbus(QStringList{"call"} + target +
                         QStringList{"--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", name})
                .trimmed();
        };
        EXPECT_EQ(property("Rate"), "(<1.5>,)");
        EXPECT_EQ(property("PlaybackStatus"), "(<'Playing'>,)");
        player.pauseAudio();
        EXPECT_EQ(property("PlaybackStatus"), "(<'Paused'>,)");
        EXPECT_EQ(property("Rate"), "(<1.5>,)") << "paused, the rate is still the speed, never 0";
        player.setSpeed(1.0f);
        EXPECT_EQ(property("Rate"), "(<1.0>,)");
        EXPECT_EQ(property("MinimumRate"), "(<0.5>,)");
        EXPECT_EQ(property("MaximumRate"), "(<2.0>,)");

        // A rate the desktop sets becomes the panel's nearest speed, as its button would set it, and
        // an open panel shows it.
        AudioPlayerView panel;
        struct Write {
            const char* asked;
            float speed;
            const char* title;
        };
        for (const Write w : {Write{"1.6", 1.5f, "   1.5x Speed   "}, Write{"0.6", 0.5f, "   0.5x Speed   "},
                              Write{"1.9", 2.0f, "   2.0x Speed   "}, Write{"0.8", 0.75f, "   0.75x Speed   "},
                              Write{"4.0", 2.0f, "   2.0x Speed   "}, Write{"1.0", 1.0f, "   1.0x Speed   "}}) {
            SCOPED_TRACE(w.asked);
            gdbus(QStringList{"call"} + target +
                  QStringList{"--method", "org.freedesktop.DBus.Properties.Set", "org.mpris.MediaPlayer2.Player", "Rate",
                              QString("<%1>").arg(w.asked)});
            EXPECT_TRUE(QTest::qWaitFor([&] { return player.speedAudio == w.speed; }, 10000)) << player.speedAudio;
            EXPECT_EQ(property("Rate"), QString("(<%1>,)").arg(static_cast<double>(w.speed), 0, 'f', w.speed == 0.75f ? 2 : 1));
            EXPECT_EQ(panel.speedButton()->text(), w.title);
        }
        player.playAudio();
        gdbus(QStringList{"call"} + target +
              QStringList{"--method", "org.freedesktop.DBus.Properties.Set", "org.mpris.MediaPlayer2.Player", "Rate", "<0.0>"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying.value(); }, 10000)) << "rate 0 pauses";
        EXPECT_EQ(player.speedAudio, 1.0f);

        // A seek inside the app is announced with the new position.
        QProcess monitor;
        monitor.setProcessEnvironment(busEnv);
        monitor.start("gdbus", QStringList{"monitor", "--session", "--dest", MprisNowPlaying::kServiceName});
        ASSERT_TRUE(monitor.waitForStarted(test::kProcessDeadlineMs));
        QByteArray seen;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (seen += monitor.readAll()).contains("is owned by"); }, test::kProcessDeadlineMs));
        // The monitor's subscription lands on the bus a moment after it says so: seek until it hears.
        bool heard = false;
        for (int i = 0; i < 20 && !heard; ++i) {
            player.seek(1.0);
            heard = QTest::qWaitFor([&] { return (seen += monitor.readAll()).contains("Seeked"); }, 1000);
        }
        EXPECT_TRUE(heard) << seen.toStdString();
        EXPECT_TRUE(seen.contains("1000000")) << seen.toStdString();
        EXPECT_EQ(property("Position"), "(<int64 1000000>,)");
        monitor.terminate();
        monitor.waitForFinished(test::kProcessDeadlineMs);
        player.stopAudio();
    }
    QDBusConnection::disconnectFromBus("mpris-app-2");
}

#include "MiniPlayerTests.moc"
