/*
 * Tests the detail screen's model. A chapter speech request runs against a local DevBackend and
 * ends either as a stored audio file with the chapter's chapterAudio name in the library, or as a
 * failure callback. Pure helpers for reading-percent text, reader paging and font-size snapping
 * are checked without the backend. SpeechResultFixture starts the backend and the stores over it,
 * and adds one book. It turns the hide, ready and failure callbacks into strings in steps, so each
 * test compares the order of outcomes with one vector.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "DevBackend.h"
#include "Network/ChatTransport.h"
#include "Platform/AnalyticsClient.h"
#include "Services/AudioFileService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "ViewModels/DetailViewModel.h"
#include "ViewModels/ReaderPaging.h"

using namespace vireloom;

namespace {

// Builds a chapter with placeholder title "T" and content "C" unless a case needs real text.
ChapterModel chapter(const std::string& id, bool done, const std::string& title = "T", const std::string& content = "C") {
    return test::ChapterBuilder(id).title(title).content(content).done(done);
}

// Book b1 is in French and has four chapters, only the last not done. Index 2 carries "Habits" and
// "Small steps.", which the first test finds in the request prompt.
BookModel book() {
    return test::BookBuilder("b1").language("fr").chapters(
        {chapter("intro", true), chapter("c1", true), chapter("c2", true, "Habits", "Small steps."), chapter("c3", false)});
}

// Gives the first parameter's string only when the newest analytics event is
// api_request_text2speech and has parameters; any other newest event yields an empty string.
// std::get throws if that parameter holds a non-string alternative.
std::string lastEventValue() {
    auto events = AnalyticsClient::shared().events();
    if (events.empty() || events.back().name != "api_request_text2speech" || !events.back().params) return {};
    return std::get<std::string>(events.back().params->at(0).second);
}

struct SpeechResultFixture : ::testing::Test {
    test::TestEnvironment env;
    DevBackend backend;
    std::vector<std::string> steps;

    void SetUp() override {
        ASSERT_TRUE(backend.start());
        ASSERT_TRUE(test::startStoresOverBackend(env, backend.baseURL()));
        ModelManagerImpl::shared().addBookToLibrary(book());
    }

    // Each callback appends its own name to steps, so the vector records the order in which the
    // model called them.
    DetailViewModel::Step step(const std::string& name) {
        return [this, name] { steps.push_back(name); };
    }
    // Keeps the two failure kinds apart in steps: "failure: disk full" when the model reports a
    // full disk, plain "failure" otherwise.
    DetailViewModel::Failure failure() {
        return [this](bool diskFull) { steps.push_back(diskFull ? "failure: disk full" : "failure"); };
    }
    // Passes fresh copies from book() as both the book and its chapter list, so the model never
    // sees a record changed by an earlier request.
    bool request(const std::shared_ptr<DetailViewModel>& vm, std::int64_t index) {
        return DetailViewModel::requestChapterSpeech(vm, book(), book().chapters, index, step("hide"), step("ready"),
                                                     failure());
    }
    // Runs at most 20 rounds. Each round lets the scheduler work until a step appears or the 0.2
    // wait passes, then moves virtual time on by 1.5 so pending polls can fire.
    void runToOutcome() {
        for (int i = 0; i < 20 && steps.empty(); ++i) {
            env.runUntil([&] { return !steps.empty(); }, 0.2);
            env.advance(1.5);
        }
    }
};

}  // namespace

// For index 2 the audio is stored under "b1_c2", and chapter 1 is checked to stay without audio.
// The prompt numbers the chapter as index plus one, giving "Chapter 3".
TEST_F(SpeechResultFixture, ASpokenChapterIsStoredUnderBookAndChapterIdAndRecordedInTheLibrary) {
    auto vm = std::make_shared<DetailViewModel>();
    ASSERT_TRUE(request(vm, 2));
    runToOutcome();
    EXPECT_EQ(steps, (std::vector<std::string>{"hide", "ready"}));
    auto stored = vm->libraryBook("b1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->chapters[2].chapterAudio, "b1_c2");
    EXPECT_FALSE(stored->chapters[1].chapterAudio);
    auto audio = AudioFileService::shared().readAudio("b1_c2");
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->empty());
    EXPECT_EQ(lastEventValue(), "success");
    // Reads the body of the first request the backend recorded for /v1/predictions; the language
    // code comes from the book's "fr".
    const auto body = backend.requests("/v1/predictions").at(0).body;
    EXPECT_NE(body.find(R"("prompt":"Chapter 3,Habits,Small steps.")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("language_code":"fr")"), std::string::npos) << body;
}

// The backend is scripted to answer prediction p9 first as starting and then as failed. The
// failure must record status code "-1", log "fail" and write no file for chapter 1.
TEST_F(SpeechResultFixture, AFailureRecordsMinusOneWritesNoFileAndAGoneViewModelDoesNothing) {
    auto vm = std::make_shared<DetailViewModel>();
    backend.enqueue("/v1/predictions", ScriptedReply::json(201, R"({"id":"p9","status":"starting"})"));
    backend.enqueue("/v1/predictions/p9", ScriptedReply::json(200, R"({"id":"p9","status":"failed"})"));
    ASSERT_TRUE(request(vm, 1));
    runToOutcome();
    EXPECT_EQ(steps, (std::vector<std::string>{"hide", "failure"}));
    ASSERT_TRUE(lastApiError);
    EXPECT_EQ(lastApiError->statusCode, "-1");
    EXPECT_EQ(lastEventValue(), "fail");
    EXPECT_FALSE(AudioFileService::shared().readAudio("b1_c1"));
    EXPECT_FALSE(vm->libraryBook("b1")->chapters[1].chapterAudio);

    steps.clear();
    AnalyticsClient::shared().clearEvents();
    // The temporary shared_ptr dies at the end of this statement, so the weak_ptr has already
    // expired. handleSpeechResult must then call no step and log no event.
    std::weak_ptr<DetailViewModel> gone = std::make_shared<DetailViewModel>();
    DetailViewModel::handleSpeechResult(gone, std::vector<unsigned char>{1, 2}, std::nullopt, "b1", "c1", step("hide"),
                                        step("ready"), failure());
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(AnalyticsClient::shared().events().empty());
    // The book has chapters 0 to 3, so index 4 is refused before any request is sent.
    EXPECT_FALSE(request(vm, 4)) << "no chapter at that index: nothing is asked";
}

// A full disk, met by the download or by the chapter's file, is told as such.
TEST_F(SpeechResultFixture, SpeechThatCannotBeStoredEndsAsAFailureAndRecordsNothing) {
    // Stores "old" as b1_c2 first, so every case can check that a failed save left the earlier
    // file as it was.
    auto& files = AudioFileService::shared();
    ASSERT_TRUE(files.saveAudio({'o', 'l', 'd'}, "b1_c2"));
    const std::vector<unsigned char> old{'o', 'l', 'd'};
    struct Case {
        const char* fault;
        const char* outcome;
    } cases[] = {{"unwritable folder", "failure"},
                 {"full disk for the download", "failure: disk full"},
                 {"full disk for the file", "failure: disk full"}};
    for (const auto& c : cases) {
        const std::string fault = c.fault;
        SCOPED_TRACE(fault);
        steps.clear();
        AnalyticsClient::shared().clearEvents();
        auto vm = std::make_shared<DetailViewModel>();
        // The speech bytes are handed straight to handleSpeechResult, so only the file write can
        // meet the size limit. limit is released at this block's closing brace.
        if (fault == "full disk for the file") {
            // The speech is in; its file finds no room.
            test::FileSizeLimit limit(100);
            DetailViewModel::handleSpeechResult(vm, std::vector<unsigned char>(64 * 1024, 7), std::nullopt, "b1", "c2",
                                                step("hide"), step("ready"), failure());
        } else {
            // The request is sent before either fault is applied. Both optionals are destroyed at
            // the end of the else block, after runToOutcome has seen the result.
            ASSERT_TRUE(request(vm, 2));
            // The reply is stored on this thread when it arrives.
            std::optional<test::UnwritableFolder> readOnly;
            std::optional<test::FileSizeLimit> limit;
            if (fault == "unwritable folder") readOnly.emplace(*files.audioFolderURL());
            else limit.emplace(100);
            runToOutcome();
        }
        EXPECT_EQ(steps, (std::vector<std::string>{"hide", c.outcome}));
        EXPECT_EQ(lastEventValue(), "fail");
        ASSERT_TRUE(lastApiError);
        // Only the two full-disk cases have a message to check; the unwritable-folder case checks
        // only that the failure happened.
        if (fault != "unwritable folder") {
            EXPECT_EQ(lastApiError->message, "The disk is full.");
        }
        EXPECT_EQ(files.readAudio("b1_c2"), old);
        EXPECT_FALSE(vm->libraryBook("b1")->chapters[2].chapterAudio);
    }
}

// The percent counts the chapter at index as read: (2+1)/8 is 37.5, and the text truncates it to
// 37. (0+1)/3 gives 33, (3+1)/10 gives 40, and a count of 0 gives "0% completed" instead of a
// division by zero.
TEST(DetailViewModel, ReadingPercentIsTruncatedInItsText) {
    struct Case {
        double index;
        std::size_t count;
        std::string text;
    } cases[] = {{0, 1, "100% completed"}, {0, 3, "33% completed"}, {2, 8, "37% completed"}, {3, 10, "40% completed"},
                 {0, 0, "0% completed"}};
    for (const auto& c : cases)
        EXPECT_EQ(DetailViewModel::progressText(ModelManagerImpl::readingPercent(c.index, c.count)), c.text)
            << c.index << " of " << c.count;
    EXPECT_FLOAT_EQ(ModelManagerImpl::readingPercent(2, 8), 37.5f);
}

// Back fades to 0.4 only at index 0. Next fades at the last done chapter (index 2) and at the
// undone one (index 3), and also when the only chapter is shown. Index 2 asks to summarise, while
// index 3 has no next step. In these headings the chapter number is the second argument less one,
// and only the exact lowercase "intro" suffix gives "Intro".
TEST(ReaderPaging, ChevronsAndHeadingsFollowPositionAndSummaries) {
    const std::vector<ChapterModel> chapters{chapter("intro-1", true), chapter("c1", true), chapter("c2", true),
                                             chapter("c3", false)};
    using Step = ReaderPaging::NextStep;
    struct Case {
        std::int64_t index;
        double back, next;
        Step step;
    } cases[] = {{0, 0.4, 1, Step::advance}, {1, 1, 1, Step::advance}, {2, 1, 0.4, Step::askToSummarise},
                 {3, 1, 0.4, Step::none}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReaderPaging::backAlpha(c.index), c.back) << c.index;
        EXPECT_EQ(ReaderPaging::nextAlpha(c.index, chapters), c.next) << c.index;
        EXPECT_EQ(ReaderPaging::nextStep(c.index, chapters), c.step) << c.index;
    }
    const std::vector<ChapterModel> single{chapter("intro", true)};
    EXPECT_EQ(ReaderPaging::pageText(0, 1), "Page 1 of 1");
    EXPECT_EQ(ReaderPaging::nextAlpha(0, single), 0.4);
    EXPECT_EQ(ReaderPaging::pageText(3, 10), "Page 4 of 10");

    EXPECT_EQ(ReaderPaging::chapterHeading("book-intro", 1), "Intro");
    EXPECT_EQ(ReaderPaging::chapterHeading("Intro", 4), "Chapter 3") << "case-sensitive";
    EXPECT_EQ(ReaderPaging::chapterHeading("c0", 1), "Chapter 0");
}

// A value halfway between two points snaps to the lower one (15 to 14, 19 to 18), while 15.1 goes
// to 16. An empty list returns the value unchanged. Size, font and brightness are then stored one
// after another, and the read option must still hold all three together with the reading mode
// "old" set beforehand.
TEST(DetailViewModel, FontSizesSnapToTheNearestPointAndEachSettingKeepsTheOthers) {
    const std::vector<float> points{14, 16, 18, 20};
    for (auto [value, snapped] : std::vector<std::pair<float, float>>{
             {14, 14}, {15, 14}, {15.1f, 16}, {17, 16}, {19, 18}, {19.5f, 20}, {20, 20}})
        EXPECT_EQ(DetailViewModel::snapFontSize(value, points), snapped) << value;
    EXPECT_EQ(DetailViewModel::snapFontSize(17.3f, {}), 17.3f);

    DetailViewModel vm;
    ModelManagerImpl::shared().setReadingMode("old");
    vm.storeTextSize(18);
    vm.storeTextFont(2);
    vm.storeBrightness(0.25f);
    const ReadOptionModel stored = UserDefaultService::shared().readOption();
    EXPECT_EQ(stored, (ReadOptionModel{18, 2, 0.25f, "old"}));
}
