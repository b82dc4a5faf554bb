/*
 * UI tests for the book-options sheet against a local DevBackend that serves scripted replies. The
 * fixture starts the backend, points VIRELOOM_API_BASE_URL at it, starts the stores and presents
 * the sheet from an Opener that records each new book. The Opener also notes the library size at
 * the moment it is told, which lets tests prove the book was stored first. The tests cover the
 * created book's fields and chapter ids, waiting on a library load that is held, reusing or
 * renewing the access token, a failed token request, and the guided tour's example book with its
 * audio.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>

#include "Components/Others/MainButton.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "DevBackend.h"
#include "Framework/AnimatedValue.h"
#include "Framework/Window.h"
#include "Models/JsonCoding.h"
#include "Network/ChatTransport.h"
#include "Platform/AnalyticsClient.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Rx/SharedSchedulers.h"
#include "Services/AudioFileService.h"
#include "Services/JsonService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/SummarizingRemoteConfig.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "ViewModels/LibraryViewModel.h"
#include "ViewModels/SearchViewModel.h"
#include "Views/Summarize/OptionViews/LoadingView.h"
#include "Views/Summarize/Options/OptionsModal.h"

using namespace vireloom;
using nlohmann::json;

namespace {

// Plays Home's part: opens the modal and hears of the new book.
class Opener : public ViewController, public OptionsModalDelegate, public OptionsModalGuideDelegate {
public:
    // Filled in step with libraryCountAtCall, one entry per delegate call.
    std::vector<BookModel> created;
    std::vector<size_t> libraryCountAtCall;
    // Every call these tests expect reports a new book, so an isNew of false fails straight away.
    void optionsModalDidCreateBook(const BookModel& book, bool isNew) override {
        EXPECT_TRUE(isNew);
        created.push_back(book);
        libraryCountAtCall.push_back(UserDefaultService::shared().library().size());
    }
};

// One sheet presented over an Opener, backed by its own scripted backend and a clock that starts
// at 1'699'999'999.5.
struct Fixture {
    test::TestEnvironment env{1'699'999'999.5};  // Start is pressed one second later, at ...000.5
    test::ConsoleCapture console;
    DevBackend backend;
    std::unique_ptr<Window> window;
    std::shared_ptr<Opener> opener;
    std::shared_ptr<OptionsModal> modal;

    // `beforeModal` runs once the stores have started, before the modal is made.
    explicit Fixture(bool showGuide = false, const std::function<void()>& beforeModal = {}) {
        // The backend must be running, and the variable set to its URL, before the stores start.
        EXPECT_TRUE(backend.start());
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env, test::kNewBookRemoteConfig));
        // Lets a test change the stores, for example to hold the library load, before the saved
        // options are written and the sheet is built.
        if (beforeModal) beforeModal();
        // The book test expects these saved options to come out as format "detail", length
        // "short", tone "friendly" and language "en".
        UserDefaultService::shared().setOptionsSum({"f1", "l1", "t1", "en"});
        UserDefaultService::shared().setIsShowGuide(showGuide);

        window = std::make_unique<Window>();
        opener = std::make_shared<Opener>();
        window->setRootViewController(opener);
        window->makeKeyAndVisible();
        modal = std::make_shared<OptionsModal>();
        modal->cover = "book_sample_3";
        modal->bookSearch = BookSearchModel{"Dune", "", "Herbert", {}};
        // The delegate is set before presenting, so no creation can happen without a listener.
        modal->delegate = opener;
        opener->present(modal, true);
        env.advance(1);
    }
    // Clearing the root releases the opener and sheet while the stores and backend are still
    // alive.
    ~Fixture() { window->setRootViewController(nullptr); }

    // Queues a single 200 reply on the chat path. Its message content is a JSON string with an
    // "about" and seven chapter titles, which the book test expects to become an intro chapter
    // plus seven empty ones, eight in all.
    void replyDetails() {
        backend.enqueue("/api/v1/chat",
                        ScriptedReply::json(200, json{{"choices", {{{"message", {{"role", "assistant"}, {"content", json::parse(R"(
            {"title":"T","subtitle":"S","author":"A","about":"About","chapters":["a","b","c","d","e","f","g"]})").dump()}}}}}}}
                                                     .dump()));
    }
    bool loadingShown() const { return modal->loadingOpenSearchBookView()->isVisible(); }
    // A token request is detected through its "api_request" analytics event, not through the
    // backend.
    bool tokenRequested() const {
        for (auto& e : AnalyticsClient::shared().events())
            if (e.name == "api_request") return true;
        return false;
    }
};

}  // namespace

TEST(OptionsModal, StartCreatesTheBookStoresItThenTellsTheDelegate) {
    Fixture f;
    EXPECT_EQ(f.modal->lengthView() != nullptr, true);
    test::saveGalleryShot(f.window.get(), "options-modal", QColor());
    f.replyDetails();
    QTest::mouseClick(f.modal->nextButton(), Qt::LeftButton);
    EXPECT_TRUE(f.loadingShown());
    test::saveGalleryShot(f.window.get(), "options-modal-loading", QColor());
    ASSERT_TRUE(f.env.runUntil([&] { return !f.opener->created.empty(); })) << f.console.text();
    ASSERT_EQ(f.opener->created.size(), 1u);
    EXPECT_EQ(f.opener->libraryCountAtCall[0], 1u);  // stored before the delegate heard of it
    EXPECT_FALSE(f.loadingShown());

    const auto library = UserDefaultService::shared().library();
    ASSERT_EQ(library.size(), 1u);
    const BookModel& book = library[0];
    // The id and both timestamps are the whole second on the test clock when the book is made.
    EXPECT_EQ(book.id, "1700000001");
    EXPECT_EQ(book, f.opener->created[0]);
    ASSERT_EQ(book.chapters.size(), 8u);
    nlohmann::ordered_json intro;
    toJson(intro, book.chapters[0]);
    EXPECT_EQ(json::parse(intro.dump()),
              json::parse(R"({"id":"intro_1700000001","title":"Intro","content":"About","ideas":[],"is_done_summarise":true})"));
    std::set<std::string> ids;
    for (size_t i = 1; i < book.chapters.size(); ++i) {
        // Each non-intro chapter gets a 36-character id. The set's size of 7 below proves that no
        // two of them match.
        EXPECT_EQ(book.chapters[i].id.size(), 36u);
        EXPECT_TRUE(book.chapters[i].content.empty());
        EXPECT_FALSE(book.chapters[i].isDoneSummarise);
        ids.insert(book.chapters[i].id);
    }
    EXPECT_EQ(ids.size(), 7u);
    EXPECT_EQ(book.format, "detail");
    EXPECT_EQ(book.length, "short");
    EXPECT_EQ(book.tone, "friendly");
    EXPECT_EQ(book.language, "en");
    EXPECT_EQ(book.thumb, "book_sample_3");
    EXPECT_EQ(book.openTime, 1700000001);
    EXPECT_EQ(book.createdDate, 1700000001);
    // The user message is built from the searched title and author and the language spelled out.
    EXPECT_EQ(json::parse(f.backend.requests("/api/v1/chat")[0].body)["messages"][1]["content"], "Dune by Herbert in English");
    f.env.advance(1);
    // A further second lets the sheet dismiss itself after handing the book on.
    EXPECT_EQ(f.opener->presentedViewController(), nullptr);
}

// Start pressed while a large library still loads: once the details are in, the sheet's overlay says
// why it waits (and nothing else waits: the app answers meanwhile); once the library is in, the new book
// joins it and the sheet hands it on.
TEST(OptionsModal, StartWhileTheLibraryLoadsSaysWhyItWaitsAndStoresTheBookOnceTheLibraryIsIn) {
    std::optional<test::HeldQueue> reading;
    Fixture f(false, [&] {
        // An ASSERT inside this lambda returns only from the lambda, so a failure here does not
        // stop the fixture.
        ASSERT_TRUE(UserDefaultService::shared().setLibrary({test::BookBuilder("kept").title("Kept")}));
        // A new state store, its load held on the store's reading queue as behind a large library.
        reading.emplace(sharedSchedulers().storeReader);
        ModelManagerImpl::resetSharedForTesting();
    });
    // Returns the first visible non-empty label on the overlay, or an empty string when none
    // shows.
    auto caption = [&] {
        for (QLabel* label : f.modal->loadingOpenSearchBookView()->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) return label->text().toStdString();
        return std::string();
    };
    f.replyDetails();
    QTest::mouseClick(f.modal->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(f.env.runUntil([&] { return !caption().empty(); })) << f.console.text();
    EXPECT_EQ(caption(), "Your library is still loading. Your book is added as soon as it is in.");
    EXPECT_TRUE(f.loadingShown());
    // While the load stays held, a full second passes without the book being stored or the overlay
    // closing.
    f.env.advance(1);
    EXPECT_TRUE(f.loadingShown());
    EXPECT_TRUE(f.opener->created.empty());
    test::saveGalleryShot(f.window.get(), "options-modal-waiting-for-library", QColor());

    // Releasing the held load lets the library arrive, and then the new book is added beside
    // "kept".
    reading->release();
    ASSERT_TRUE(f.env.runUntil([&] { return !f.opener->created.empty(); })) << f.console.text();
    EXPECT_EQ(f.opener->libraryCountAtCall, std::vector<size_t>{2}) << "stored beside the kept book before the delegate heard";
    EXPECT_EQ(f.opener->created[0].id, "1700000001");
    EXPECT_FALSE(f.loadingShown());
    EXPECT_EQ(caption(), "");
    // The load ran because it was released, not because the held queue gave up.
    EXPECT_FALSE(reading->timedOut());
}

TEST(OptionsModal, AValidStoredTokenGoesStraightToTheDetails) {
    Fixture f;
    // The token's creation time is close to the clock's start, so it counts as fresh and no new
    // token is fetched.
    UserDefaultService::shared().setAuthenConfig({"device", "tok", 1'700'000'000});
    f.replyDetails();
    f.modal->checkTokenAndStart();
    ASSERT_TRUE(f.env.runUntil([&] { return !f.opener->created.empty(); }));
    EXPECT_FALSE(f.tokenRequested());
    EXPECT_TRUE(f.backend.requests("/api/v1/auth/access-token").empty());
}

// With one 401 the token is renewed, the chat is repeated and the book is made. With two, the
// repeated chat is also refused and nothing further is tried, so the error shows and the queued
// details reply is never used. Both cases send one token request and two chat requests.
TEST(OptionsModal, ARefusedTokenIsRenewedOnceAndStartRepeatedOnce) {
    struct Case {
        int refusals;
        bool created;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.refusals);
        Fixture f;
        UserDefaultService::shared().setAuthenConfig({"device", "tok", 1'700'000'000});  // fresh, yet refused
        // The refusals are queued ahead of the details reply, so the first chat attempts receive
        // them.
        for (int i = 0; i < c.refusals; ++i)
            f.backend.enqueue("/api/v1/chat", ScriptedReply::json(401, R"({"detail":"Could not validate credentials"})"));
        f.replyDetails();
        QTest::mouseClick(f.modal->nextButton(), Qt::LeftButton);
        ASSERT_TRUE(f.env.runUntil([&] { return !f.loadingShown(); })) << f.console.text();
        EXPECT_EQ(f.backend.requests("/api/v1/auth/access-token").size(), 1u);
        EXPECT_EQ(f.backend.requests("/api/v1/chat").size(), 2u);
        EXPECT_EQ(!f.opener->created.empty(), c.created);
        EXPECT_EQ(f.modal->errorPopup()->isVisible(), !c.created);
    }
}

TEST(OptionsModal, ATokenFailureHidesTheOverlayAndShowsTheError) {
    Fixture f;
    ::setenv("VIRELOOM_API_BASE_URL", "http://127.0.0.1:1", 1);  // nothing listens there
    f.modal->checkTokenAndStart();
    ASSERT_TRUE(f.env.runUntil([&] { return !f.loadingShown(); })) << f.console.text();
    EXPECT_TRUE(f.tokenRequested());
    EXPECT_TRUE(f.modal->errorPopup()->isVisible());
    EXPECT_TRUE(lastApiError.has_value());
    EXPECT_TRUE(f.opener->created.empty());
    test::saveGalleryShot(f.window.get(), "options-modal-token-error", QColor());
}

// Clearing delegate and setting delegateGuide routes the tour's result through the guide path
// alone.
TEST(OptionsModal, TheGuidedTourStoresTheExampleBookOnceWithItsAudio) {
    Fixture f(true);
    f.modal->delegate.reset();
    f.modal->delegateGuide = f.opener;
    ASSERT_NE(f.modal->guideBgView(), nullptr);
    EXPECT_TRUE(f.modal->guideBgView()->isVisible());
    EXPECT_EQ(f.modal->guideButton()->geometry().size(), f.modal->nextButton()->size());
    test::saveGalleryShot(f.window.get(), "options-modal-guide", QColor());

    QTest::mouseClick(f.modal->guideButton(), Qt::LeftButton);
    f.env.advance(1);
    auto example = JsonService::loadGuideExampleBook().value();
    auto library = UserDefaultService::shared().library();
    ASSERT_EQ(library.size(), 1u);
    for (const auto& chapter : library[0].chapters) {
        ASSERT_TRUE(chapter.chapterAudio);
        // Each chapter's audio key is the example book's id and the chapter id joined by "_", and
        // the audio under that key must be readable.
        EXPECT_EQ(*chapter.chapterAudio, example.id + "_" + chapter.id);
        EXPECT_TRUE(AudioFileService::shared().readAudio(*chapter.chapterAudio).has_value());
    }

    // A second tour reuses the stored book.
    auto again = std::make_shared<OptionsModal>();
    again->bookSearch = BookSearchModel{"x", "", "y", {}};
    f.opener->present(again, true);
    f.env.advance(1);
    // Starting the sample directly on a second sheet must find the stored example and leave the
    // library at one book.
    again->startGuideSample();
    f.env.advance(1);
    EXPECT_EQ(UserDefaultService::shared().library().size(), 1u);
}
