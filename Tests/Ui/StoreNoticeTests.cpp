#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "AppDelegate/AppDelegate.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "DevBackend.h"
#include "Extensions/Palette.h"
#include "Framework/CollectionView.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Io/Bundle.h"
#include "Io/KeyValueStore.h"
#include "Managers/StoreNotice.h"
#include "Network/ChatTransport.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/FileBytes.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/FullDisk.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Home/HomeHeader.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Onboarding/OnboardingBaseViewController.h"
#include "Views/Search/AiSearchView.h"
#include "Views/Search/NewSearchResultView.h"
#include "Views/Search/NewSearchView.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Summarize/OptionViews/LengthView.h"
#include "Views/Summarize/OptionViews/SelectButton.h"
#include "Views/Summarize/OptionViews/ToneView.h"
#include "Views/Summarize/Options/OptionsModal.h"
#include "Views/Root/RootViewController.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

// A user's store after some use: two books and the first launch behind them (the guided tour too,
// when `toured`). Closed.
void writeUsersStore(const fs::path& home, bool toured = false) {
    UserDefaultService settings(home);
    settings.setIsFirstLaunch(false);
    settings.setIsFirstOpen(false);
    if (toured) settings.setIsShowGuide(false);
    std::vector<BookModel> books;
    for (int i = 0; i < 2; ++i)
        books.push_back(test::BookBuilder("b" + std::to_string(i))
                            .title("Book " + std::to_string(i))
                            .introduction(std::string(6000, 'a' + i))
                            .chapter(test::ChapterBuilder("c0").title("One").content("Summary.").ideas({"idea"}).done())
                            .done());
    settings.setLibrary(books);
}

// The app started for real (its delegate, window and routing) over the test's data folder.
struct App {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    std::unique_ptr<AppDelegate> delegate;

    // Over an empty remote configuration, or the one in `config`.
    explicit App(std::optional<fs::path> config = std::nullopt) {
        if (!config) {
            config = env.home / "remote.json";
            std::ofstream(*config) << "{}";
        }
        RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(*config)));
    }
    ~App() { delegate.reset(); }

    // Launches over the store made already, and lets the first screen after the launch screen settle.
    BaseViewController* start() {
        RemoteConfigManagerImpl::shared();
        delegate = std::make_unique<AppDelegate>();
        delegate->launchApplication();
        return settle();
    }

    // Lets the routing after the launch screen run, and the first screen after it settle.
    BaseViewController* settle() {
        EXPECT_TRUE(env.runUntil([] { return remoteConfigLoaded.load(); }));
        env.advance(3);
        // The opening notice waits for the library's load, which runs on its own thread in real time:
        // what waits for the load before this runs before it.
        bool loaded = false;
        ModelManagerImpl::shared().whenLoaded([&loaded] { loaded = true; });
        EXPECT_TRUE(env.runUntil([&loaded] { return loaded; }));
        env.advance(0);
        return dynamic_cast<BaseViewController*>(delegate->window->topMostViewController());
    }
    // Lets real replies arrive while virtual time moves on, until `done` holds.
    bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            env.runUntil(done, 0.05);
            env.advance(0.25);
        }
        return done();
    }
    ViewController* top() const { return delegate->window->topMostViewController(); }
};

}  // namespace

// Writes the user's store (the tour behind them) as a file that an ordinary user may read but not write.
void writeReadOnlyStore(App& app) {
    writeUsersStore(app.env.home, true);
    fs::permissions(app.env.home / "settings.sqlite", fs::perms::owner_read | fs::perms::others_read);
    // The ordinary user may reach the data folder and write in it.
    for (fs::path p = app.env.home.parent_path(); p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(app.env.home, fs::perms::all);
}

// A store notice keeps the error popup's card, but no word of a failed request: `lead` (what happened)
// where the apology was, the description open under it, and neither an error code nor "try again",
// which mean nothing when the library is damaged, read-only or on a full disk.
void expectStoreNotice(ErrorNotificationPopup* popup, const std::string& lead) {
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->titleLabel()->text(), "Error");
    EXPECT_EQ(popup->subtitleLabel()->text().toStdString(), lead);
    EXPECT_EQ(popup->errorDetailLabel()->text().toStdString(), popup->errorModel()->message);
    EXPECT_FALSE(popup->errorCodeLabel()->isVisible()) << popup->errorCodeLabel()->text().toStdString();
    std::string shown = popup->subtitleLabel()->text().toStdString() + "\n" + popup->errorDetailLabel()->text().toStdString();
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* never : {"try again", "error code"}) EXPECT_EQ(shown.find(never), std::string::npos) << shown;
    // The lines under the lead go on from it rather than saying it again.
    EXPECT_EQ(popup->errorDetailLabel()->text().toStdString().find(lead.substr(0, lead.size() - 1)), std::string::npos)
        << shown;
}

TEST(StoreNotice, ADamagedStoreStartsTheAppAndTheFirstScreenSaysWhatBecameOfIt) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        bool asOrdinaryUser;  // file modes count only for an ordinary user
        const char* says;
        bool keptAside;  // SQLite refused the file or it failed the check; otherwise it stays where it was
        const char* lead;
    };
    const std::vector<Case> cases = {
        // What can still be read of it is carried over.
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, false,
         "The app started with a new", true, "Your library could not be read."},
        {"garbage header",
         [](const fs::path& f) {
             std::fstream(f, std::ios::in | std::ios::out | std::ios::binary) << "Not SQLite at all";
         },
         false, "The app started with a new, empty one", true, "Your library could not be read."},
        // A file that may not be opened at all is not damaged: it is left alone and the folder named.
        {"unopenable", [](const fs::path& f) { fs::permissions(f, fs::perms::none); }, true,
         "Changes you make will not be saved. Check ", false, "Your library could not be opened."},
        {"read-only", [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read | fs::perms::others_read); }, true,
         "Changes you make will not be saved", false, "Your library can only be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app;
        const fs::path file = app.env.home / "settings.sqlite";
        writeUsersStore(app.env.home);
        c.damage(file);
        const std::string damaged = test::fileBytes(file);
        std::optional<test::OrdinaryUser> user;
        if (c.asOrdinaryUser) {
            for (fs::path p = app.env.home.parent_path(); p != p.root_path(); p = p.parent_path())
                fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
            fs::permissions(app.env.home, fs::perms::all);
            user.emplace();
        }

        BaseViewController* first = app.start();
        ASSERT_NE(first, nullptr);
        ErrorNotificationPopup* popup = first->errorPopup();
        ASSERT_TRUE(popup->isVisible()) << app.console.text();
        ASSERT_TRUE(popup->errorModel());
        const std::string said = popup->errorModel()->message;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // The description shows without a tap.
        app.env.advance(0.5);
        EXPECT_EQ(popup->errorDetailLabel()->text().toStdString(), said);
        EXPECT_GT(popup->errorFrame()->height(), popup->errorDetailLabel()->geometry().top());
        expectStoreNotice(popup, c.lead);

        if (std::string(c.name) == "read-only") {
            // The library opens as it was and shows on the shelf.
            auto* home = dynamic_cast<HomeViewController*>(first);
            ASSERT_NE(home, nullptr);
            EXPECT_EQ(ModelManagerImpl::shared().libraryPublisher.value().size(), 2u);
            EXPECT_EQ(home->bookShelfView()->numberOfItems(*home->bookShelfView()->bookCollectionView()), 1);  // one plank
            EXPECT_TRUE(test::fileBytes(file) == damaged);
            user.reset();  // the shot is written as the test's own user
            test::saveGalleryShot(app.delegate->window.get(), "StoreNotice-read-only", colorCream());
        } else if (!c.keptAside) {
            // The message names the folder to check; the file stays as it was and nothing is set aside.
            EXPECT_NE(said.find("Check " + app.env.home.string() + "."), std::string::npos) << said;
            EXPECT_EQ(UserDefaultService::shared().keyValueStore().opening(), KeyValueStore::Opening::failed);
            user.reset();
            EXPECT_TRUE(test::fileBytes(file) == damaged) << "the file that could not be opened was changed";
            for (const auto& entry : fs::directory_iterator(app.env.home))
                EXPECT_FALSE(entry.path().filename().string().starts_with("settings.damaged-")) << entry.path();
        } else {
            // The damaged file is kept whole beside the new store, and the message says where.
            const fs::path kept = app.env.home / "settings.damaged-1700000000.sqlite";
            EXPECT_NE(said.find(kept.string()), std::string::npos) << said;
            user.reset();
            EXPECT_TRUE(test::fileBytes(kept) == damaged) << "the damaged file was not kept whole";
            const auto& carried = UserDefaultService::shared().keyValueStore().carried();
            if (carried.records + carried.entries == 0) {
                EXPECT_NE(dynamic_cast<OnboardingBaseViewController*>(first), nullptr);
            }
            if (std::string(c.name) == "cut short")
                test::saveGalleryShot(app.delegate->window.get(), "StoreNotice-set-aside", colorCream());
        }
        // OK closes it.
        QTest::mouseClick(popup->okButton(), Qt::LeftButton);
        app.env.advance(1);
        EXPECT_FALSE(popup->isVisible());
    }
}

namespace {

// The app started for real over a damaged store in a folder whose path is longer than a line of the
// notice (one of its folders alone is wider than the card): its first screen, with the notice that names
// the kept file open.
struct KeptFileNotice {
    BaseViewController* screen = nullptr;
    ErrorNotificationPopup* popup = nullptr;
    QString kept;  // the kept file's path
    QString said;  // the notice's description
};
void startOverADamagedStoreInALongFolder(App& app, KeptFileNotice& notice) {
    const fs::path folder = app.env.home / "Documents" / "Books-and-summaries" /
                            "ThePersonalLibraryOfSomeoneWhoKeepsEverythingInOneLongFolderName2024" / "Vireloom";
    fs::create_directories(folder);
    ::setenv("VIRELOOM_HOME", folder.c_str(), 1);
    writeUsersStore(folder);
    fs::resize_file(folder / "settings.sqlite", fs::file_size(folder / "settings.sqlite") / 2);
    notice.kept = QString::fromStdString((folder / "settings.damaged-1700000000.sqlite").string());

    notice.screen = app.start();
    ASSERT_NE(notice.screen, nullptr);
    notice.popup = notice.screen->errorPopup();
    ASSERT_TRUE(notice.popup->isVisible()) << app.console.text();
    app.env.advance(0.5);  // the description opens
    notice.said = QString::fromStdString(notice.popup->errorModel()->message);
    ASSERT_GE(notice.said.indexOf(notice.kept), 0) << notice.said.toStdString();
}

}  // namespace

// The kept file's path is what a person may need to copy or read out: it shows at the size of the text
// around it, whole within the card though it is longer than a line, and a drag of the mouse over it and
// the copy keys put it on the clipboard. A selection the keys then change stays as they leave it.
TEST(StoreNotice, TheDamageNoticeShowsTheKeptFileWholeAtTheBodySizeForAPersonToCopy) {
    App app;
    KeptFileNotice notice;
    ASSERT_NO_FATAL_FAILURE(startOverADamagedStoreInALongFolder(app, notice));
    ErrorNotificationPopup* popup = notice.popup;
    const QString& said = notice.said;
    const QString& kept = notice.kept;
    const auto at = said.indexOf(kept);

    auto* text = popup->findChild<QTextEdit*>();
    ASSERT_TRUE(text && text->isVisible()) << "the description cannot be selected";
    EXPECT_EQ(text->toPlainText(), said);
    // At the body's size: every character of the path in the font of the description's first word and
    // of every other notice's description, and its lines as tall as the first.
    QTextCursor c(text->document());
    c.setPosition(1);
    const int body = QFontInfo(c.charFormat().font()).pixelSize();
    EXPECT_EQ(body, QFontInfo(popup->errorDetailLabel()->font()).pixelSize());
    for (auto i = at; i < at + kept.size(); ++i) {
        c.setPosition(static_cast<int>(i) + 1);
        ASSERT_EQ(QFontInfo(c.charFormat().font()).pixelSize(), body) << "character " << i - at << " of the path";
    }
    // Whole: wrapped within the text's width (on more than one line), and the text whole in the card.
    const QTextLayout* lines = text->document()->firstBlock().layout();
    const QTextLine firstOfPath = lines->lineForTextPosition(static_cast<int>(at));
    const QTextLine lastOfPath = lines->lineForTextPosition(static_cast<int>(at + kept.size()) - 1);
    EXPECT_GT(lastOfPath.lineNumber(), firstOfPath.lineNumber()) << "the path was not wrapped";
    for (int i = 0; i < lines->lineCount(); ++i) {
        EXPECT_LE(lines->lineAt(i).naturalTextWidth(), text->viewport()->width() + 0.5) << "line " << i;
        EXPECT_DOUBLE_EQ(lines->lineAt(i).height(), lines->lineAt(0).height()) << "line " << i;
    }
    EXPECT_LE(text->document()->size().height(), text->viewport()->height()) << "the text is cut";
    const QRect inCard(text->mapTo(popup->frameView(), QPoint(0, 0)), text->size());
    EXPECT_TRUE(popup->frameView()->rect().contains(inCard)) << "the text reaches out of the card";
    EXPECT_LE(text->geometry().bottom(), popup->errorFrame()->height()) << "the details area cuts the text";
    test::saveGalleryShot(app.delegate->window.get(), "StoreNotice-kept-file", colorCream());

    // A drag from the path's first character to its last selects it, and the copy keys copy it.
    auto pointAt = [&](qsizetype position, int inward) {
        QTextCursor place(text->document());
        place.setPosition(static_cast<int>(position));
        const QRect caret = text->cursorRect(place);
        return QPoint(caret.center().x() + inward, caret.center().y());
    };
    QApplication::clipboard()->clear();
    QTest::mousePress(text->viewport(), Qt::LeftButton, {}, pointAt(at, 1));
    QTest::mouseMove(text->viewport(), pointAt(at + kept.size(), -1));
    QTest::mouseRelease(text->viewport(), Qt::LeftButton, {}, pointAt(at + kept.size(), -1));
    EXPECT_EQ(text->textCursor().selectedText(), kept);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), kept);

    // Shortened by the keys, the selection stays as they left it while the pointer passes over the text.
    QTest::keyClick(text, Qt::Key_Left, Qt::ShiftModifier);
    const QString shortened = kept.chopped(1);
    ASSERT_EQ(text->textCursor().selectedText(), shortened);
    QWindow* window = app.delegate->window->windowHandle();
    for (const QPoint& over : {pointAt(at + 1, 0), pointAt(at + kept.size() - 2, 0), pointAt(at + kept.size(), -1)})
        QTest::mouseMove(window, text->viewport()->mapTo(app.delegate->window.get(), over));
    EXPECT_EQ(text->textCursor().selectedText(), shortened);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), shortened);
}

// A drag from the kept file's path's first letter, or from the space before it, that ends past its last
// letter (on it, beyond it on its line, on the next line or below the text) selects the path to its end
// and no further: a path short of a letter, or with the sentence's full stop, names no file. A
// double-click or a triple-click on the path selects it whole, and a second double-click keeps it so.
// Tried with the path's end at each place of its last line, the full stop alone on the next among them.
TEST(StoreNotice, ADragPastTheKeptFilesPathOrADoubleClickOnItSelectsThePathWhole) {
    App app;
    KeptFileNotice notice;
    ASSERT_NO_FATAL_FAILURE(startOverADamagedStoreInALongFolder(app, notice));
    QTextEdit* text = notice.popup->selectableDetail();
    const std::string lead = notice.popup->subtitleLabel()->text().toStdString();
    const auto tag = notice.kept.indexOf("1700000000") + 10;

    // The mouse as the window system delivers it: to the window, at a place of the description.
    QWidget* window = app.delegate->window.get();
    const QTextLayout* lines = text->document()->firstBlock().layout();
    auto place = [&](QPointF inText) { return text->viewport()->mapTo(window, (lines->position() + inText).toPoint()); };
    auto centreOf = [&](int position) {
        const QTextLine line = lines->lineForTextPosition(position);
        return place({(line.cursorToX(position) + line.cursorToX(position + 1)) / 2, line.y() + line.height() / 2});
    };
    auto doubleClick = [&](QPoint at) { QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at); };
    // A click at the start of the description first, so that no press lands in a selection (it would drag it).
    auto clickAway = [&] { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(0)); };

    // A double-click elsewhere selects a word, as ever.
    doubleClick(centreOf(static_cast<int>(notice.said.indexOf("started")) + 2));
    EXPECT_EQ(text->textCursor().selectedText().toStdString(), "started");

    bool stopAlone = false, stopBeside = false;
    // The file's name is a line of its own: its tag, the time it was set aside and (where that name was
    // taken) a number, puts its end at any place of its last line.
    for (int digits = 0; digits < 14; ++digits) {
        const QString number = digits == 0 ? QString() : "-" + QString("1234567890123").left(digits);
        SCOPED_TRACE("tagged 1700000000" + number.toStdString());
        const QString kept = notice.kept.left(tag) + number + notice.kept.mid(tag);
        const QString said = QString(notice.said).replace(notice.kept, kept);
        QTest::mouseClick(notice.popup->okButton(), Qt::LeftButton);
        app.env.advance(1);
        ASSERT_TRUE(StoreNotice::showOnScreen(*notice.screen, said.toStdString(), lead, kept.toStdString()));
        app.env.advance(0.5);
        ASSERT_EQ(text->toPlainText(), said);
        ASSERT_EQ(text->verticalScrollBar()->value(), 0);
        lines = text->document()->firstBlock().layout();

        const int at = static_cast<int>(said.indexOf(kept)), end = at + static_cast<int>(kept.size());
        const QTextLine last = lines->lineForTextPosition(end - 1);
        const double left = last.cursorToX(end - 1), right = last.cursorToX(end), middle = last.y() + last.height() / 2;
        const bool alone = last.lineNumber() + 1 < lines->lineCount();
        (alone ? stopAlone : stopBeside) = true;
        struct End {
            const char* where;
            QPointF at;  // in the description's layout
        };
        std::vector<End> ends = {
            {"on its last letter, at its left", {left + 1, middle}},
            {"on its last letter, in its middle", {(left + right) / 2, middle}},
            {"on its last letter, at its right", {right - 1, middle}},
            {"past it on its line", {text->viewport()->width() - 1.0, middle}},
            {"below the text", {right, text->document()->size().height() + 20}},
        };
        if (alone) {
            const QTextLine next = lines->lineAt(last.lineNumber() + 1);
            ends.push_back({"on the next line, under its last letter", {right, next.y() + next.height() / 2}});
            ends.push_back({"at the start of the next line", {1, next.y() + next.height() / 2}});
        }
        const QTextLine spaceLine = lines->lineForTextPosition(at - 1);
        struct Start {
            const char* where;
            QPoint at;
            QString selects;
        };
        const Start starts[] = {
            {"from its first letter, left of its middle", centreOf(at) - QPoint(2, 0), kept},
            {"from the space before it, near its left",
             place({spaceLine.cursorToX(at - 1) + 1, spaceLine.y() + spaceLine.height() / 2}), " " + kept},
        };
        for (const Start& s : starts) {
            for (const End& e : ends) {
                SCOPED_TRACE(std::string(s.where) + ", " + e.where);
                clickAway();
                // A person's drag: pressed, moved in steps, let go where it ends.
                const QPoint to = place(e.at);
                QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, s.at);
                for (int step = 1; step <= 8; ++step) QTest::mouseMove(window->windowHandle(), s.at + (to - s.at) * step / 8);
                QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, to);
                EXPECT_EQ(text->textCursor().selectedText().toStdString(), s.selects.toStdString());
                QApplication::clipboard()->clear();
                QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
                EXPECT_EQ(QApplication::clipboard()->text().toStdString(), s.selects.toStdString());
            }
        }
        for (const auto& [where, position] : {std::pair{"its first letter", at}, std::pair{"its middle", (at + end) / 2},
                                              std::pair{"its last letter", end - 1}}) {
            SCOPED_TRACE(std::string("on ") + where);
            clickAway();
            doubleClick(centreOf(position));
            EXPECT_EQ(text->textCursor().selectedText().toStdString(), kept.toStdString()) << "a double-click";
            doubleClick(centreOf(position));
            EXPECT_EQ(text->textCursor().selectedText().toStdString(), kept.toStdString()) << "a second double-click";
            clickAway();
            doubleClick(centreOf(position));
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(position));
            EXPECT_EQ(text->textCursor().selectedText().toStdString(), kept.toStdString()) << "a triple-click";
        }
    }
    EXPECT_TRUE(stopAlone) << "no path ended its line with the full stop on the next";
    EXPECT_TRUE(stopBeside) << "no path had the full stop beside its last letter";
}

TEST(StoreNotice, ADamagedStoreIsJudgedWhileTheLaunchPictureShowsAndToldOnTheFirstScreenAfterIt) {
    App app;
    const fs::path file = app.env.home / "settings.sqlite";
    writeUsersStore(app.env.home);
    fs::resize_file(file, fs::file_size(file) / 2);
    const std::string damaged = test::fileBytes(file);
    auto keptAside = [&]() -> std::optional<fs::path> {
        for (const auto& entry : fs::directory_iterator(app.env.home))
            if (const auto name = entry.path().filename().string();
                name.starts_with("settings.damaged-") && name.ends_with(".sqlite"))
                return entry.path();
        return std::nullopt;
    };

    // The store's opening is slow: the queue it runs on is held.
    std::optional<test::HeldQueue> slowOpening(std::in_place, sharedSchedulers().background);
    app.delegate = std::make_unique<AppDelegate>();
    app.delegate->launchApplication();
    app.env.advance(3);
    EXPECT_NE(dynamic_cast<RootViewController*>(app.delegate->window->topMostViewController()), nullptr);
    // Neither written nor kept aside before SQLite has judged it.
    EXPECT_TRUE(test::fileBytes(file) == damaged);
    EXPECT_FALSE(keptAside());

    slowOpening->release();
    BaseViewController* first = app.settle();
    EXPECT_FALSE(slowOpening->timedOut()) << "the main thread waited for the store's opening";
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dynamic_cast<RootViewController*>(first), nullptr);
    ASSERT_TRUE(first->errorPopup()->isVisible()) << app.console.text();
    const std::string said = first->errorPopup()->errorModel()->message;
    EXPECT_NE(said.find("The app started with a new"), std::string::npos) << said;
    ASSERT_TRUE(keptAside());
    EXPECT_TRUE(test::fileBytes(*keptAside()) == damaged);
}

// A disk already full when the app starts: the library is read, shown, and the notice names the cause.
TEST(StoreNotice, ADiskFullAtStartShowsTheLibraryReadOnlyAndSaysTheDiskIsFull) {
    App app;
    writeUsersStore(app.env.home);
    test::FullDisk::install();
    {
        test::FileSizeLimit limit(16 * 1024);  // smaller than SQLite's shared index
        UserDefaultService::resetSharedForTesting();
    }
    std::optional<test::FullDisk> full(std::in_place);  // and SQLite's files stay full through the start
    auto* home = dynamic_cast<HomeViewController*>(app.start());
    ASSERT_NE(home, nullptr) << app.console.text();
    EXPECT_EQ(UserDefaultService::shared().keyValueStore().opening(), KeyValueStore::Opening::readOnly);
    EXPECT_EQ(ModelManagerImpl::shared().libraryPublisher.value().size(), 2u);
    ErrorNotificationPopup* popup = home->errorPopup();
    ASSERT_TRUE(popup->isVisible());
    const std::string said = popup->errorModel()->message;
    EXPECT_EQ(said, "The app keeps the changes you make and saves them once there is room. Free some space on the disk.");
    expectStoreNotice(popup, "The disk is full.");
    test::saveGalleryShot(app.delegate->window.get(), "StoreNotice-disk-full", colorCream());
    // With room again, a change is saved, with no further change to carry it.
    EXPECT_TRUE(UserDefaultService::shared().setCountryId("fr"));
    UserDefaultService::shared().flushLibraryWrites();
    full.reset();
    app.env.advance(3);
    app.env.drainQueues();
    EXPECT_EQ(UserDefaultService::shared().keyValueStore().opening(), KeyValueStore::Opening::opened);
    EXPECT_EQ(UserDefaultService(app.env.home).countryId(), "fr");
}

TEST(StoreNotice, AChangeThatCannotBeSavedIsToldOnTheScreenOnTopOncePerPress) {
    App app;
    writeUsersStore(app.env.home);
    test::FullDisk::install();
    auto* home = dynamic_cast<HomeViewController*>(app.start());
    ASSERT_NE(home, nullptr);
    ErrorNotificationPopup* popup = home->errorPopup();
    ASSERT_FALSE(popup->isVisible());
    test::FailingDisk failing;  // the disk fails while the app runs
    QTest::keyClick(app.delegate->window.get(), Qt::Key_Shift);

    // The press was the last action: the changes after it fail on the writer and are told once, together.
    auto failingWrites = [&] {
        for (const char* country : {"de", "fr", "it"}) UserDefaultService::shared().setCountryId(country);
        UserDefaultService::shared().flushLibraryWrites();
        app.env.advance(0.5);
    };
    failingWrites();
    ASSERT_TRUE(popup->isVisible());
    const StoreError diskError{StoreError::Kind::io, {}};
    EXPECT_EQ(popup->errorDetailLabel()->text().toStdString(), diskError.description());
    expectStoreNotice(popup, "Your change was not saved.");

    // Without a new press, more failures add nothing.
    popup->hide();
    failingWrites();
    EXPECT_FALSE(popup->isVisible());

    // A new press, a new failing change: told again.
    QTest::keyClick(app.delegate->window.get(), Qt::Key_Shift);
    failingWrites();
    EXPECT_TRUE(popup->isVisible());

    // The screen's next failed request shows the apology and its code again, on the same card.
    QTest::mouseClick(popup->okButton(), Qt::LeftButton);
    app.env.advance(1);
    lastApiError = makeErrorModel(401, "Could not validate credentials");
    home->showErrorPopup();
    EXPECT_EQ(popup->subtitleLabel()->text(), "Something went wrong.\nPlease try again! See Details");
    popup->showErrorDetails();
    EXPECT_TRUE(popup->errorCodeLabel()->isVisible());
    EXPECT_EQ(popup->errorCodeLabel()->text(), "Error code: 401");
}

// A disk that fills up while the app runs: told once on the screen on top, however many changes and
// presses follow; the changes hold and are saved once there is room, with no further change.
TEST(StoreNotice, ADiskThatFillsWhileTheAppRunsIsToldOnceAndItsChangesAreSavedOnceThereIsRoom) {
    App app;
    writeUsersStore(app.env.home);
    test::FullDisk::install();
    auto* home = dynamic_cast<HomeViewController*>(app.start());
    ASSERT_NE(home, nullptr);
    ErrorNotificationPopup* popup = home->errorPopup();
    ASSERT_FALSE(popup->isVisible());
    std::optional<test::FullDisk> full(std::in_place);
    auto& settings = UserDefaultService::shared();
    auto changes = [&](const char* country) {
        QTest::keyClick(app.delegate->window.get(), Qt::Key_Shift);
        settings.setCountryId(country);
        settings.flushLibraryWrites();
        app.env.advance(0.5);
    };
    changes("de");
    ASSERT_TRUE(popup->isVisible());
    expectStoreNotice(popup, "The disk is full.");
    EXPECT_NE(popup->errorModel()->message.find("The app keeps the changes you make and saves them once there is room."), std::string::npos)
        << popup->errorModel()->message;
    QTest::mouseClick(popup->okButton(), Qt::LeftButton);
    app.env.advance(1);
    changes("fr");
    EXPECT_FALSE(popup->isVisible()) << "told again";

    full.reset();
    app.env.advance(3);
    app.env.drainQueues();
    EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::opened) << app.console.text();
    EXPECT_EQ(UserDefaultService(app.env.home).countryId(), "fr");
}

namespace {

// Starts the app over the returning user's store on a disk the test may fill, and lets what Home asks for
// at its start land and be stored: the changes held after it are the test's. False when Home did not show.
bool startHomeOnADiskThatMayFill(App& app) {
    writeUsersStore(app.env.home);
    test::FullDisk::install();
    return dynamic_cast<HomeViewController*>(app.start()) != nullptr && app.env.settle();
}

// The popup that asks before the window closes with changes not saved, while it shows.
NotificationPopup* askingBeforeClosing(Window* window) {
    for (auto* popup : window->findChildren<NotificationPopup*>())
        if (popup->isVisible() && popup->titleLabel()->text() == "Changes not saved") return popup;
    return nullptr;
}

}  // namespace

// The window closed while the disk is full and changes are held: the close waits while they are tried
// once more, then a popup says what would be lost and the window stays until the person chooses. Try
// Again with the disk still full asks again; with room it writes them and closes. Close Anyway closes
// without them.
TEST(StoreNotice, AWindowClosedWhileChangesCannotBeSavedSaysWhatWouldBeLostAndWaitsForTheChoice) {
    struct Case {
        const char* name;
        bool closeAnyway;
    };
    for (const Case& c : {Case{"try again", false}, Case{"close anyway", true}}) {
        SCOPED_TRACE(c.name);
        App app;
        ASSERT_TRUE(startHomeOnADiskThatMayFill(app)) << app.console.text();
        std::optional<test::FullDisk> full(std::in_place);
        auto& settings = UserDefaultService::shared();
        settings.setCountryId("fr");
        auto book = std::make_shared<BookModel>(ModelManagerImpl::shared().libraryPublisher.value().front());
        book->title = "Renamed";
        settings.saveBook(book);
        settings.flushLibraryWrites();
        app.env.advance(0.5);
        ASSERT_TRUE(settings.keyValueStore().openingReport().opening == KeyValueStore::Opening::readOnly) << app.console.text();

        Window* window = app.delegate->window.get();
        auto asking = [&] { return askingBeforeClosing(window); };
        // Closed as the window system closes it (the title bar's close button).
        EXPECT_FALSE(window->windowHandle()->close());
        ASSERT_TRUE(app.env.runUntil([&] { return asking() != nullptr; })) << app.console.text();
        EXPECT_TRUE(window->isVisible());
        const std::string said = asking()->subtitleLabel()->text().toStdString();
        // The book, the country, and the close's own background entry.
        EXPECT_NE(said.find("The disk is full, so changes to 1 book and 2 settings could not be saved"), std::string::npos) << said;
        EXPECT_NE(said.find("Free some space and try again"), std::string::npos) << said;
        EXPECT_EQ(asking()->cancelButton()->accessibleName(), "Try Again");
        EXPECT_EQ(asking()->acceptButton()->accessibleName(), "Close Anyway");
        test::saveGalleryShot(window, "StoreNotice-close-with-changes-held", colorCream());
        // Closed again while it asks: the window stays.
        EXPECT_FALSE(window->windowHandle()->close());
        EXPECT_TRUE(window->isVisible());

        if (c.closeAnyway) {
            QTest::mouseClick(asking()->acceptButton(), Qt::LeftButton);
            app.env.advance(0.5);
            EXPECT_FALSE(window->isVisible());
            full.reset();
            EXPECT_EQ(UserDefaultService(app.env.home).countryId(), "en");
            continue;
        }
        // Still no room: tried again and asked again, the window open.
        auto tries = [&] {
            const auto lines = app.console.lines();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("a change was not saved: database or disk is full") != std::string::npos;
            });
        };
        const auto triedBefore = tries();
        QTest::mouseClick(asking()->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(app.env.runUntil([&] { return tries() > triedBefore && asking() != nullptr; })) << app.console.text();
        EXPECT_TRUE(window->isVisible());
        // Room again, a moment later: written, then closed.
        full.reset();
        app.env.advance(0.5);
        QTest::mouseClick(asking()->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(app.env.runUntil([&] { return !window->isVisible(); })) << app.console.text();
        EXPECT_EQ(asking(), nullptr);
        UserDefaultService stored(app.env.home);
        EXPECT_EQ(stored.countryId(), "fr");
        EXPECT_EQ(stored.library().front().title, "Renamed");
    }
}

// The window closed while the store is written as usual, and what the close itself writes (the app
// going to the background) meets a full disk: the close waits for that write and asks, and what the
// popup counts is what the end then says was not saved.
TEST(StoreNotice, AWriteQueuedAtTheWindowsCloseThatMeetsAFullDiskMakesTheCloseAsk) {
    App app;
    ASSERT_TRUE(startHomeOnADiskThatMayFill(app)) << app.console.text();
    auto& settings = UserDefaultService::shared();
    ASSERT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::opened) << app.console.text();
    ASSERT_FALSE(settings.isEnterBackground());
    std::optional<test::FullDisk> full(std::in_place);

    Window* window = app.delegate->window.get();
    auto asking = [&] { return askingBeforeClosing(window); };
    EXPECT_FALSE(window->windowHandle()->close());
    ASSERT_TRUE(app.env.runUntil([&] { return asking() != nullptr; })) << app.console.text();
    EXPECT_TRUE(window->isVisible());
    const std::string said = asking()->subtitleLabel()->text().toStdString();
    EXPECT_NE(said.find("The disk is full, so changes to 1 setting could not be saved"), std::string::npos) << said;

    QTest::mouseClick(asking()->acceptButton(), Qt::LeftButton);
    app.env.advance(0.5);
    EXPECT_FALSE(window->isVisible());
    const fs::path file = app.env.home / "settings.sqlite";
    EXPECT_EQ(settings.writeHeldAtEnd().value_or(""),
              "the disk is full: changes to 1 setting were not saved in " + file.string() + ".");
}

TEST(StoreNotice, BooksThatNoLongerDecodeAreCountedOnTheFirstScreenAndKeptInBackupRows) {
    App app;
    writeUsersStore(app.env.home);
    {
        KeyValueStore store(app.env.home / "settings.sqlite");
        KeyValueStore::RecordChange broken;
        broken.put = {{"x1", "{\"id\":\"x1\",\"title\":"}, {"x2", "[1,2]"}};
        ASSERT_TRUE(store.changeRecords(broken));
    }
    auto* home = dynamic_cast<HomeViewController*>(app.start());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->errorPopup()->isVisible());
    EXPECT_EQ(home->errorPopup()->errorModel()->message, "2 books in your library could not be read and were set aside.");
    expectStoreNotice(home->errorPopup(), "Some books could not be read.");
    EXPECT_EQ(ModelManagerImpl::shared().libraryPublisher.value().size(), 2u);
    // Their text as stored, under "library_backup_<seconds>_<id>".
    auto& stored = UserDefaultService::shared().keyValueStore();
    std::map<std::string, std::string> backups;
    for (const auto& key : stored.keys())
        if (key.starts_with("library_backup_")) backups[key.substr(key.rfind('_') + 1)] = *stored.text(key);
    EXPECT_EQ(backups, (std::map<std::string, std::string>{{"x1", "{\"id\":\"x1\",\"title\":"}, {"x2", "[1,2]"}}));
}

// A library that can only be read (no permission, or a disk full from the start on) works for the
// session: the device id, the access token and the default summary options hold in memory, so a search,
// the options sheet and a summary run against the backend; the only news is the opening notice.
TEST(StoreNotice, AReadOnlyLibrarySearchesAndSummarisesWithWhatItHoldsForTheSession) {
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "disk full" : "no permission");
        App app(Bundle::main().resourcesDir() / "RemoteConfigDefaults.json");
        DevBackend backend;
        ASSERT_TRUE(backend.start());
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        const fs::path file = app.env.home / "settings.sqlite";
        std::optional<test::OrdinaryUser> user;
        std::optional<test::FullDisk> full;
        if (diskFull) {
            writeUsersStore(app.env.home, true);
            test::FullDisk::install();
            {
                test::FileSizeLimit limit(16 * 1024);  // smaller than SQLite's shared index
                UserDefaultService::resetSharedForTesting();
            }
            full.emplace();  // and it stays full
        } else {
            writeReadOnlyStore(app);
            user.emplace();  // this thread opens files as that user
        }
        const std::string stored = test::fileBytes(file);
        std::vector<StoreError> failed;
        DisposeBag bag;

        auto* home = dynamic_cast<HomeViewController*>(app.start());
        ASSERT_NE(home, nullptr) << app.console.text();
        ASSERT_EQ(UserDefaultService::shared().keyValueStore().opening(), KeyValueStore::Opening::readOnly);
        UserDefaultService::shared().writeFailedPublisher.subscribe([&](const StoreError& e) { failed.push_back(e); }).disposed(bag);
        ASSERT_TRUE(home->errorPopup()->isVisible());
        QTest::mouseClick(home->errorPopup()->okButton(), Qt::LeftButton);
        app.env.advance(1);

        // A search from Home's header.
        QTest::mouseClick(home->headerView()->moreButton(), Qt::LeftButton);
        app.env.advance(1);
        auto* search = dynamic_cast<SearchMainViewController*>(home->presentedViewController());
        ASSERT_NE(search, nullptr);
        QTest::keyClicks(search->searchView()->searchTextField(), "habits");
        QTest::mouseClick(search->searchView()->searchButton(), Qt::LeftButton);
        CollectionView* grid = search->resultSearchView()->aiSearchView()->resultCollectionView();
        ASSERT_TRUE(app.waitFor([&] { return grid->numberOfItems() > 0 && grid->cellForItem(0); })) << app.console.text();
        EXPECT_FALSE(search->errorPopup()->isVisible());

        // Its options sheet shows the default choices.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellForItem(0)->geometry().center());
        app.env.advance(1);
        auto* options = dynamic_cast<OptionsModal*>(search->presentedViewController());
        ASSERT_NE(options, nullptr);
        auto& remote = RemoteConfigManagerImpl::shared();
        EXPECT_EQ(options->toneView()->selectButton()->textLabel()->text().toStdString(), remote.toneListValue().front().title);
        EXPECT_EQ(options->lengthView()->selectButton()->textLabel()->text().toStdString(), remote.lengthListValue().front().title);
        EXPECT_EQ(options->languageButton()->textLabel()->text().toStdString(), remote.countryListValue().front().language);
        if (diskFull) test::saveGalleryShot(app.delegate->window.get(), "StoreNotice-read-only-options", colorCream());

        // Start: the book is made, summarised chapter by chapter and opened in the reader.
        QTest::mouseClick(options->nextButton(), Qt::LeftButton);
        ASSERT_TRUE(app.waitFor([&] { return dynamic_cast<DetailViewController*>(app.top()) != nullptr; })) << app.console.text();
        const auto library = ModelManagerImpl::shared().libraryPublisher.value();
        ASSERT_EQ(library.size(), 3u);
        EXPECT_TRUE(library[0].isDoneSummarise);

        // Every request went out with the device id and a token held for the session.
        const auto tokenRequests = backend.requests("/api/v1/auth/access-token");
        ASSERT_FALSE(tokenRequests.empty());
        const std::string device = tokenRequests[0].header("X-Device-Id").value_or("");
        EXPECT_FALSE(device.empty());
        for (const auto& request : tokenRequests) EXPECT_EQ(request.header("X-Device-Id"), device);
        const auto issued = backend.issuedTokens();
        const auto chats = backend.requests("/api/v1/chat");
        EXPECT_GE(chats.size(), 3u);
        for (const auto& chat : chats) {
            EXPECT_EQ(chat.header("X-Device-Id"), device);
            const std::string auth = chat.header("Authorization").value_or("");
            EXPECT_TRUE(auth.starts_with("Bearer ") && std::find(issued.begin(), issued.end(), auth.substr(7)) != issued.end())
                << auth;
        }
        // The changes held (never told again), and the file as it was.
        EXPECT_FALSE(failed.empty());
        for (const auto& e : failed) EXPECT_TRUE(e.held);
        user.reset();
        full.reset();
        EXPECT_TRUE(test::fileBytes(file) == stored) << "a read-only library was written";
        ::unsetenv("VIRELOOM_API_BASE_URL");
    }
}

// Damage that passes the open check (the settings index points nowhere) is never met by the launch's
// reads, which answer from what the opening read: the returning user gets Home with the library, not the
// first-run onboarding, and the full check once the library is in rebuilds the index, with nothing lost
// and so nothing to tell.
TEST(StoreNotice, DamageFoundAfterTheOpenCheckStillTakesAReturningUserHome) {
    App app;
    const fs::path file = app.env.home / "settings.sqlite";
    writeUsersStore(app.env.home);
    {
        UserDefaultService settings(app.env.home);
        auto books = settings.library();
        books.push_back(test::BookBuilder("b2").title("Book 2").chapter(test::ChapterBuilder("c0").title("One")));
        ASSERT_TRUE(settings.setLibrary(books));
    }
    ASSERT_TRUE(test::damageSettingsIndex(file));

    auto* home = dynamic_cast<HomeViewController*>(app.start());
    ASSERT_NE(home, nullptr) << app.console.text();
    EXPECT_EQ(ModelManagerImpl::shared().libraryPublisher.value().size(), 3u);
    ASSERT_TRUE(app.env.settleQueues());
    EXPECT_TRUE(app.console.contains("its indexes were rebuilt")) << app.console.text();
    EXPECT_FALSE(home->errorPopup()->isVisible());
    EXPECT_FALSE(fs::exists(app.env.home / "settings.damaged-1700000000.sqlite"));
    EXPECT_EQ(UserDefaultService::shared().keyValueStore().opening(), KeyValueStore::Opening::opened);
    test::saveGalleryShot(app.delegate->window.get(), "StoreNotice-damage-found-later", colorCream());
}
