/*
 * Tests drive SummaryBookFlow against a local DevBackend that serves the chat and token paths,
 * with a TestEnvironment whose clock and queues each test advances by hand. RecordingDisplay logs
 * every call the flow makes on its display. SetUp starts the backend and points the API base URL
 * at it through the environment. It then starts the stores with a remote config, seeds the summary
 * options and an unexpired token, clears the global lastApiError, and only then builds the flow.
 * Each test queues scripted replies, calls start, and runs the environment until the display shows
 * that loading ended or a book arrived.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "DevBackend.h"
#include "Network/ChatTransport.h"
#include "Network/CredentialsError.h"
#include "Services/AudioFileService.h"
#include "Services/JsonService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/SummarizingRemoteConfig.h"
#include "Support/Core/TestEnvironment.h"
#include "ViewModels/SummaryBookFlow.h"

using namespace vireloom;
using nlohmann::json;

namespace {

// Paths the backend is scripted and queried by; any request recorded under kToken is a token
// renewal.
constexpr const char* kChat = "/api/v1/chat";
constexpr const char* kToken = "/api/v1/auth/access-token";

// Keeps each display call in order. storedAtCreation snapshots the library size at the moment
// bookCreated runs, so a 1 there proves the book was stored before the display got it.
struct RecordingDisplay : SummaryBookDisplay {
    std::vector<bool> loading;
    std::vector<bool> waitingForLibrary;
    int popups = 0;
    std::vector<BookModel> created;
    std::vector<size_t> storedAtCreation;
    void setLoading(bool on) override { loading.push_back(on); }
    void setWaitingForLibrary(bool on) override { waitingForLibrary.push_back(on); }
    void showErrorPopup() override { ++popups; }
    void bookCreated(const BookModel& book) override {
        created.push_back(book);
        storedAtCreation.push_back(ModelManagerImpl::shared().libraryPublisher.value().size());
    }
};

struct SummaryBookFlowTest : ::testing::Test {
    // The clock starts half a second before a whole second, so after advance(1) the time is
    // 1700000000.5 and the book id becomes "1700000001".
    test::TestEnvironment env{1'699'999'999.5};
    test::ConsoleCapture console;
    DevBackend backend;
    std::shared_ptr<RecordingDisplay> display = std::make_shared<RecordingDisplay>();
    std::shared_ptr<SummaryBookFlow> flow;
    // The prompt check below shows the first field is used as the title and the third as the
    // author.
    const BookSearchModel dune{"Dune", "", "Herbert", {}};

    void SetUp() override {
        ASSERT_TRUE(backend.start());
        // The backend does not check tokens, so the 401 refusals in the renewal test come only
        // from scripted replies.
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        // A fatal failure here skips the test body, so no test runs against a half-started store.
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env, test::kNewBookRemoteConfig));
        UserDefaultService::shared().setOptionsSum({"f1", "l1", "t1", "en"});
        // The expiry lies after the clock's start, so start needs no token request; NoToken sets
        // it to 0 to force one.
        UserDefaultService::shared().setAuthenConfig({"device", "tok", 1'700'000'000});  // young
        // lastApiError is process-wide, so an error left by an earlier test could otherwise
        // satisfy the checks.
        lastApiError.reset();
        flow = std::make_shared<SummaryBookFlow>(display);
    }

    // Queues one chat reply whose message content is itself JSON text with three chapters, which
    // becomes a four-chapter book once the intro is added.
    void replyDetails() {
        const json content = json::parse(R"({"title":"T","subtitle":"S","author":"A","about":"About","chapters":["a","b","c"]})");
        backend.enqueue(kChat, ScriptedReply::json(200, json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content.dump()}}}}}}}.dump()));
    }
    // Loading must have been turned on and its last change must be off; an empty log means start
    // has not begun.
    bool ended() const { return !display->loading.empty() && !display->loading.back(); }
};

}  // namespace

TEST_F(SummaryBookFlowTest, StartStoresTheAssembledBookBeforeHandingItOn) {
    replyDetails();
    env.advance(1);  // Start at ...000.5: the id is the rounded second
    flow->start(dune, "book_sample_3");
    ASSERT_TRUE(env.runUntil([&] { return !display->created.empty(); })) << console.text();
    ASSERT_GE(display->loading.size(), 2u);
    EXPECT_TRUE(display->loading.front());
    EXPECT_FALSE(display->loading.back()) << "the overlay is gone when the book is handed on";
    // Exactly one book was already in the library when bookCreated ran.
    EXPECT_EQ(display->storedAtCreation, (std::vector<size_t>{1}));
    const BookModel& book = display->created[0];
    EXPECT_EQ(book, ModelManagerImpl::shared().libraryPublisher.value()[0]);
    EXPECT_EQ(book.id, "1700000001");
    EXPECT_EQ(book.createdDate, 1700000001);
    EXPECT_EQ(book.thumb, "book_sample_3");
    EXPECT_EQ(book.language, "en");
    // Three chapters come from the reply and one intro chapter, built from "about" and already
    // marked as summarised.
    ASSERT_EQ(book.chapters.size(), 4u);
    EXPECT_EQ(book.chapters[0].id, "intro_1700000001");
    EXPECT_EQ(book.chapters[0].content, "About");
    EXPECT_TRUE(book.chapters[0].isDoneSummarise);
    for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(book.chapters[i].isDoneSummarise);
    // The second message carries the prompt, which spells out the stored language code "en" as
    // "English".
    EXPECT_EQ(json::parse(backend.requests(kChat)[0].body)["messages"][1]["content"], "Dune by Herbert in English");
    EXPECT_TRUE(backend.requests(kToken).empty());

    // A language the configuration no longer offers makes no book.
    UserDefaultService::shared().setOptionsSum({"f1", "l1", "t1", "fr"});
    // The remote config does not offer "fr", so makeSummaryBook declines to build a book.
    EXPECT_FALSE(flow->makeSummaryBook(BookFullOptionModel{}, "c", 1'700'000'000));
}

TEST_F(SummaryBookFlowTest, ARefusedTokenIsRenewedOnceAndTheRequestRepeatedOnce) {
    struct Case {
        int refusals;
        bool created;
    };
    // With one refusal, the flow renews once and its repeat succeeds. With two, the repeat is
    // refused too and no second renewal follows. Both cases therefore make 1 token request and 2
    // chat requests.
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.refusals);
        backend.clearRequests();
        *display = RecordingDisplay{};
        for (int i = 0; i < c.refusals; ++i)
            backend.enqueue(kChat, ScriptedReply::json(401, json{{"detail", kCredentialsError}}.dump()));
        replyDetails();
        flow->start(dune, "");
        ASSERT_TRUE(env.runUntil([&] { return ended(); })) << console.text();
        // Runs the work still queued after loading ended, so the request and popup counts are
        // final.
        env.drainQueues();
        EXPECT_EQ(backend.requests(kToken).size(), 1u);
        EXPECT_EQ(backend.requests(kChat).size(), 2u);
        EXPECT_EQ(display->created.size(), c.created ? 1u : 0u);
        EXPECT_EQ(display->popups, c.created ? 0 : 1);
        if (c.created) continue;
        ASSERT_TRUE(lastApiError);
        EXPECT_EQ(lastApiError->message, kCredentialsError);
    }
}

TEST_F(SummaryBookFlowTest, NoTokenEndsTheLoadingWithTheError) {
    // An expiry of 0 forces a token fetch, and port 1 refuses the connection, so no token and no
    // book result.
    UserDefaultService::shared().setAuthenConfig({"device", "tok", 0});  // too old
    ::setenv("VIRELOOM_API_BASE_URL", "http://127.0.0.1:1", 1);           // nothing listens there
    flow->start(dune, "");
    ASSERT_TRUE(env.runUntil([&] { return ended(); })) << console.text();
    EXPECT_EQ(display->popups, 1);
    EXPECT_TRUE(display->created.empty());
    EXPECT_TRUE(lastApiError.has_value());
    EXPECT_TRUE(ModelManagerImpl::shared().libraryPublisher.value().empty());
}

TEST_F(SummaryBookFlowTest, TheToursExampleBookIsStoredOnceWithItsAudio) {
    // The static call stores the bundled example book and writes one audio file per chapter, named
    // book id + "_" + chapter id.
    const auto first = SummaryBookFlow::storeGuideExampleBook();
    ASSERT_TRUE(first);
    const auto example = JsonService::loadGuideExampleBook().value();
    EXPECT_EQ(first->id, example.id);
    for (const auto& chapter : first->chapters) {
        ASSERT_TRUE(chapter.chapterAudio);
        EXPECT_EQ(*chapter.chapterAudio, example.id + "_" + chapter.id);
        EXPECT_TRUE(AudioFileService::shared().readAudio(*chapter.chapterAudio).has_value());
    }
    // A second call hands back the stored book, reading position included, instead of storing a
    // second copy.
    ModelManagerImpl::shared().setLibraryBookLastChapter(2, example.id);
    const auto second = SummaryBookFlow::storeGuideExampleBook();
    ASSERT_TRUE(second);
    EXPECT_EQ(ModelManagerImpl::shared().libraryPublisher.value().size(), 1u);
    EXPECT_EQ(second->lastReadChapter, 2) << "the stored book, as the reader left it";
}

// The tour's book made where its recordings find no room names no file that was not written, so each
// chapter offers to generate its audio; a later tour with room records the audio it then writes.
TEST_F(SummaryBookFlowTest, TheToursBookMadeOnAFullDiskNamesNoAudioFileThatWasNotWritten) {
    const auto example = JsonService::loadGuideExampleBook().value();
    using Names = std::vector<std::optional<std::string>>;
    const auto audioOf = [](const BookModel& book) {
        Names names;
        for (const auto& chapter : book.chapters) names.push_back(chapter.chapterAudio);
        return names;
    };
    // Dereferences the find result, so the example book must already be in the library.
    const auto stored = [&] { return *ModelManagerImpl::shared().libraryPublisher.value().findShared(example.id); };
    // One empty audio name per chapter.
    const Names none(example.chapters.size());
    {
        // The limit holds only inside this block. The flush finishes the queued library write
        // while the limit is still in place.
        test::FileSizeLimit full(64 * 1024);  // smaller than each recording
        const auto made = SummaryBookFlow::storeGuideExampleBook();
        ASSERT_TRUE(made);
        EXPECT_EQ(audioOf(*made), none);
        UserDefaultService::shared().flushLibraryWrites();
    }
    EXPECT_TRUE(console.contains("❌ Failed to save audio: ")) << console.text();
    EXPECT_EQ(audioOf(stored()), none);

    // Once there is room, the same call writes the audio and records the names in both the
    // returned and the stored book.
    const auto again = SummaryBookFlow::storeGuideExampleBook();
    ASSERT_TRUE(again);
    Names written;
    for (const auto& chapter : example.chapters) written.push_back(example.id + "_" + chapter.id);
    EXPECT_EQ(audioOf(*again), written);
    EXPECT_EQ(audioOf(stored()), written);
    for (const auto& name : written) EXPECT_TRUE(AudioFileService::shared().hasAudio(*name)) << *name;
}
