/*
 * Tests SearchViewModel against a local scripted chat backend, using a remote configuration whose
 * prompts hold replace_ placeholders so each test can check exactly how they are filled. Each test
 * queues one or more replies and runs a view model stream from the background queue to main. It
 * then inspects the bodies sent to /api/v1/chat, the shared publishers on ModelManagerImpl, the
 * global searchHistory and what UserDefaultService stored. The load_more limit of 10 is where
 * every "10" in the expected prompts comes from.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "DevBackend.h"
#include "Models/JsonCoding.h"
#include "Network/ChatTransport.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "ViewModels/SearchViewModel.h"

using namespace vireloom;
using nlohmann::json;

namespace {

// Wraps content the way a chat completion reply carries it: the JSON is dumped to a string inside
// choices[0].message.content, so the view model must decode it a second time. For example, {"a":1}
// becomes {"choices":[{"message":{"role":"assistant","content":"{\"a\":1}"}}]}.
std::string envelope(const json& content) {
    return json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content.dump()}}}}}}}.dump();
}

// A page with exactly one book, so every reply built from it adds one entry to the published
// results.
const json kPage = json::parse(R"({"data":[{"title":"T","subtitle":"S","author":"A","chapters":["c1"]}]})");

// Collects what one stream emits. ended() is true after completion or an error, which is the
// condition run() waits for.
template <class T>
struct Result {
    std::vector<T> values;
    std::optional<AppError> error;
    bool completed = false;
    bool ended() const { return completed || error.has_value(); }
};

// The local backend, a remote configuration of the test's own and a stored token.
struct SearchFixture : ::testing::Test {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    DevBackend backend;
    RemoteConfigManagerImpl* remote = nullptr;
    std::shared_ptr<SearchViewModel> service;

    // The order matters: the backend must be running and its URL exported before the stores start.
    // The token and searchHistory are set before the view model is made.
    void SetUp() override {
        ASSERT_TRUE(backend.start());
        // Requests are accepted without checking a token, so the stored token below only has to
        // exist.
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env, R"JSON({
          "model_configs": {"main":"m-main","search":"m-search","text2speech":{"voice":"v","style":0,"speed":1,"stability":0.5,"similarity_boost":0.75}},
          "limit_configs": {"load_more":10,"input_search":50,"book_recently_count":5,"update_suggestion_request_count":3},
          "country_configs": [{"id":"en","language":"English"},{"id":"vi","language":"Vietnamese"}],
          "options_summarize": {"format":[{"id":"f1","title":"Detailed","value":"detail"}],
                                "length":[{"id":"l1","title":"Short","value":"short"}],
                                "tone":[{"id":"t1","title":"Friendly","value":"friendly"}]},
          "prompt_configs": {
            "search_text": {"system":"S","user":"Find replace_loadmore books: replace_user_input"},
            "search_category": {"system":"SC","user":"Category replace_category (replace_loadmore)"},
            "suggestion_book": {"system":"SS","user":"Like replace_book_titles"},
            "load_more": {"system":"unused","user":"More replace_loadmore"},
            "sum_key_idea_chapter": {"system":"SK","user":"replace_chapter_title|replace_book_title|replace_book_author|replace_language|replace_tone|replace_length"},
            "sum_detail_chapter": {"system":"SD","user":"D replace_chapter_title"},
            "get_book": {"system":"SG","user":"replace_book_title by replace_book_author in replace_language"}}
        })JSON"));
        // Kept so tests can push rating configurations straight into the remote publisher.
        remote = &RemoteConfigManagerImpl::shared();
        UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});
        // searchHistory is a global conversation, so it is emptied to keep one test's turns out of
        // the next.
        searchHistory.clear();
        service = std::make_shared<SearchViewModel>();
    }

    // Queues a successful reply for a later chat request, in the envelope the view model expects.
    void reply(const json& content) { backend.enqueue("/api/v1/chat", ScriptedReply::json(200, envelope(content))); }

    template <class T>
    Result<T> run(const Observable<T>& stream) {
        Result<T> r;
        stream.subscribeOn(sharedSchedulers().background)
            .observeOn(sharedSchedulers().main)
            .subscribe([&](const T& v) { r.values.push_back(v); }, [&](const AppError& e) { r.error = e; },
                       [&] { r.completed = true; });
        EXPECT_TRUE(env.runUntil([&] { return r.ended(); })) << console.text();
        return r;
    }
    // index counts chat requests in the order they were sent during the whole test.
    json sentBody(size_t index) { return json::parse(backend.requests("/api/v1/chat").at(index).body); }
    // Builds the expected messages array in order, each pair becoming {"role", "content"}.
    static json messages(std::initializer_list<std::pair<const char*, std::string>> list) {
        json out = json::array();
        for (auto& [role, content] : list) out.push_back({{"role", role}, {"content", content}});
        return out;
    }
};

// Book b1 in "vi" with length "short" and no tone; c1 already has audio and c2 does not. The
// format argument decides whether summarizing can find a prompt.
BookModel storedBook(const std::string& format) {
    return test::BookBuilder("b1")
        .title("Book")
        .author("Auth")
        .language("vi")
        .options(format, "short")
        .chapter(test::ChapterBuilder("c1").title("Ch 1").audio("b1_c1"))
        .chapter(test::ChapterBuilder("c2").title("Ch 2"));
}

}  // namespace

TEST_F(SearchFixture, TextSearchFillsThePromptPublishesTheResultsAndKeepsTheConversation) {
    reply(kPage);
    // The user text itself contains replace_loadmore, and the expected prompt shows it is replaced
    // too ("10 cats"). The category "Ignored" has no effect because the text is not empty.
    auto r = run(service->searchBooks("replace_loadmore cats", "Ignored"));
    ASSERT_EQ(r.values.size(), 1u);
    auto body = sentBody(0);
    EXPECT_EQ(body["model"], "m-search");
    EXPECT_EQ(body["response_format"], json({{"type", "json_object"}}));
    EXPECT_EQ(body["messages"], messages({{"system", "S"}, {"user", "Find 10 books: 10 cats"}}));

    auto results = ModelManagerImpl::shared().searchResultPublisher.value();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].title, "T");
    // Three turns: the system prompt, the user question, and the reply stored under role "system"
    // as the encoded result list.
    ASSERT_EQ(searchHistory.size(), 3u);
    EXPECT_EQ(searchHistory[2].role, "system");
    EXPECT_EQ(decodeJsonText<std::vector<BookSearchModel>>(searchHistory[2].content), results);

    // With no text, the category prompt runs even with an empty category.
    reply(kPage);
    run(service->searchBooks("", ""));
    // The empty category leaves two spaces between "Category" and "(10)".
    EXPECT_EQ(sentBody(1)["messages"], messages({{"system", "SC"}, {"user", "Category  (10)"}}));
}

TEST_F(SearchFixture, LoadMoreContinuesTheConversationAndAFailedOneLeavesItsQuestion) {
    // No reply is queued and the result is ignored; only the sent body matters. The load_more
    // system prompt is never sent.
    run(service->loadMoreBooks());  // before any search: only the one user message
    EXPECT_EQ(sentBody(0)["messages"], messages({{"user", "More 10"}}));

    // Cleared because that first load more may have written its question into the history.
    searchHistory.clear();
    reply(kPage);
    run(service->searchBooks("cats", ""));
    const auto kept = searchHistory;
    reply(kPage);
    auto more = run(service->loadMoreBooks());
    ASSERT_EQ(more.values.size(), 1u);
    // Request 0 was the first load more, 1 the search, and 2 this load more. Its 4 messages are
    // the 3 kept turns plus the new question.
    auto sent = sentBody(2)["messages"];
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3], json({{"role", "user"}, {"content", "More 10"}}));
    // A load more appends to the published results rather than replacing them: 1 + 1 = 2.
    EXPECT_EQ(ModelManagerImpl::shared().searchResultPublisher.value().size(), 2u);
    EXPECT_EQ(searchHistory.size(), 5u);

    // On a 500 the question stays in the history but no reply is added, so 5 + 1 = 6 with a user
    // turn last.
    backend.enqueue("/api/v1/chat", ScriptedReply::json(500, "{\"detail\":\"down\"}"));
    auto failed = run(service->loadMoreBooks());
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, 500);
    ASSERT_EQ(searchHistory.size(), 6u);
    EXPECT_EQ(searchHistory.back().role, "user");
}

TEST_F(SearchFixture, SuggestionsAreStoredAndSeedingPreparesALoadMore) {
    reply(kPage);
    auto r = run(service->fetchSuggestedBooks({"A", "B"}));
    ASSERT_EQ(r.values.size(), 1u);
    // Titles are joined with ", " into replace_book_titles.
    EXPECT_EQ(sentBody(0)["messages"][1]["content"], "Like A, B");
    EXPECT_EQ(ModelManagerImpl::shared().suggestionBookPublisher.value(), r.values[0]);
    EXPECT_EQ(UserDefaultService::shared().suggestionBook(), r.values[0]);
    // Suggestions neither read nor write the search conversation.
    EXPECT_TRUE(searchHistory.empty());

    // A load more asked for at once continues the seeded conversation, never the one before it.
    service->seedSearchHistory("Personal Development", r.values[0]);
    reply(kPage);
    run(service->loadMoreBooks());
    const auto sent = sentBody(1)["messages"];
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], json({{"role", "system"}, {"content", "SC"}}));
    EXPECT_EQ(sent[1], json({{"role", "user"}, {"content", "Category Personal Development (10)"}}));
    EXPECT_EQ(decodeJsonText<std::vector<BookSearchModel>>(sent[2]["content"].get<std::string>()), r.values[0]);
}

// The search screen asks for a load more on the background queue, and its turn on main may come while
// the tour's seeded conversation is still being written there: the load more waits for it, continues
// the seeded conversation, and the seed keeps the load more's question.
TEST_F(SearchFixture, ALoadMoreWhoseTurnComesWhileTheSeedIsWrittenContinuesTheSeededConversation) {
    const std::vector<BookSearchModel> books = {{"Seeded", "S", "A", {"c1"}}};
    reply(kPage);
    Result<SearchResultList> more;
    service->loadMoreBooks()
        .subscribeOn(sharedSchedulers().background)
        .observeOn(sharedSchedulers().main)
        .subscribe([&](const SearchResultList& v) { more.values.push_back(v); }, [&](const AppError& e) { more.error = e; },
                   [&] { more.completed = true; });
    // Runs until the load more's turn on main is queued, but not that turn itself.
    env.drainQueues();  // its turn on main is queued
    {
        // Holds the background queue for this block, so the seed is still being written when the
        // pending turn runs. Releasing it at the closing brace lets the seed finish.
        test::HeldQueue writing(sharedSchedulers().background);
        service->seedSearchHistory("Personal Development", SearchResultList(books));
        env.scheduler->runPending();  // the load more's turn, the seed still being written
    }
    ASSERT_TRUE(env.runUntil([&] { return more.ended(); })) << console.text();
    // Exactly one request: the load more waited for the seed instead of sending a request of its
    // own earlier.
    ASSERT_EQ(backend.requests("/api/v1/chat").size(), 1u);
    const auto sent = sentBody(0)["messages"];
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1], json({{"role", "user"}, {"content", "Category Personal Development (10)"}}));
    EXPECT_EQ(decodeJsonText<std::vector<BookSearchModel>>(sent[2]["content"].get<std::string>()), books);
    EXPECT_EQ(sent[3], json({{"role", "user"}, {"content", "More 10"}}));
    // The seed kept the question written during its write: 3 seeded turns, then "More 10", then
    // the reply.
    ASSERT_EQ(searchHistory.size(), 5u);
    EXPECT_EQ(searchHistory[3].content, "More 10");
    EXPECT_EQ(searchHistory[4].role, "system");
}

// A reply may hold tens of thousands of suggestions: the stream, the state store and the screens share
// the one decoded list (no copy of a book), and what is stored is that list.
TEST_F(SearchFixture, SuggestionsAreStoredAndPublishedAsOneSharedList) {
    json page = {{"data", json::array()}};
    // 500 books, enough to make a copy visible through the address check below.
    for (int i = 0; i < 500; ++i)
        page["data"].push_back({{"title", "T" + std::to_string(i)}, {"subtitle", ""}, {"author", "A"}, {"chapters", {"c"}}});
    reply(page);
    auto r = run(service->fetchSuggestedBooks({"A"}));
    ASSERT_EQ(r.values.size(), 1u);
    const auto published = ModelManagerImpl::shared().suggestionBookPublisher.value();
    ASSERT_EQ(published.size(), 500u);
    EXPECT_EQ(published[499].title, "T499");
    // The same element address proves the emitted list and the published one share storage.
    EXPECT_EQ(&published[0], &r.values[0][0]) << "the emitted list is a copy of the published one";
    const std::vector<BookSearchModel> stored = UserDefaultService::shared().suggestionBook();
    EXPECT_EQ(stored, published);
}

TEST_F(SearchFixture, BookDetailsUseTheMainModelAndTheChosenLanguage) {
    // The ids are resolved through the remote options, and "vi" is resolved through
    // country_configs to "Vietnamese".
    UserDefaultService::shared().setOptionsSum({"f1", "l1", "t1", "vi"});
    reply(json::parse(R"({"title":"T","subtitle":"S","author":"A","about":"About","chapters":["a"]})"));
    auto r = run(service->fetchBookDetail({"Dune", "", "Herbert", {}}));
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_EQ(sentBody(0)["model"], "m-main");
    EXPECT_EQ(sentBody(0)["messages"][1]["content"], "Dune by Herbert in Vietnamese");

    auto full = service->makeBookFullOption(r.values[0]);
    ASSERT_TRUE(full);
    EXPECT_EQ(std::tie(full->format, full->length, full->tone), std::make_tuple("detail", "short", "friendly"));

    // An unknown tone id and language make makeBookFullOption empty. fetchBookDetail then
    // completes with no value and sends no request, so the count stays at 1.
    UserDefaultService::shared().setOptionsSum({"f1", "l1", "t-missing", "xx"});
    EXPECT_FALSE(service->makeBookFullOption(r.values[0]));
    auto none = run(service->fetchBookDetail({"Dune", "", "Herbert", {}}));
    EXPECT_TRUE(none.completed && none.values.empty());
    EXPECT_EQ(backend.requests("/api/v1/chat").size(), 1u);

    auto a = service->makeChapters({"x", "y"});
    auto b = service->makeChapters({"x", "y"});
    ASSERT_EQ(a.size(), 2u);
    // Each id is 36 characters long and new on every call, even for the same titles.
    EXPECT_EQ(a[0].id.size(), 36u);
    EXPECT_NE(a[0].id, a[1].id);
    EXPECT_NE(a[0].id, b[0].id);
    // Only the id and title are filled; content, ideas, the done flag and audio start empty.
    EXPECT_EQ(a[1], (ChapterModel{a[1].id, "y", "", {}, false, std::nullopt}));
}

TEST_F(SearchFixture, ChapterSummariesAreStoredInTheBookAndBadRepliesOrFormatsStoreNothing) {
    auto& store = ModelManagerImpl::shared();
    store.addBookToLibrary(storedBook("key_idea"));
    reply(json::parse(R"({"content":"C","ideas":["a","b"]})"));
    auto r = run(service->summarizeChapter("b1", "c1"));
    // A successful summary emits a single empty string; the text itself goes into the stored book.
    ASSERT_EQ(r.values, std::vector<std::string>{""});
    EXPECT_EQ(sentBody(0)["model"], "m-main");
    // The tone slot is empty because storedBook sets only format and length.
    EXPECT_EQ(sentBody(0)["messages"][1]["content"], "Ch 1|Book|Auth|Vietnamese||short");
    auto chapter = UserDefaultService::shared().library()[0].chapters[0];
    // Content, ideas and the done flag are written, and the existing audio is kept.
    EXPECT_EQ(chapter, (ChapterModel{"c1", "Ch 1", "C", {"a", "b"}, true, "b1_c1"}));

    reply(json::parse(R"({"content":"C"})"));
    auto bad = run(service->summarizeChapter("b1", "c2"));
    ASSERT_TRUE(bad.error);
    // A reply without ideas fails with code -1, and the chapter stays unmarked.
    EXPECT_EQ(*bad.error, (AppError{"", -1, "Response format may be invalid"}));
    EXPECT_FALSE(UserDefaultService::shared().library()[0].chapters[1].isDoneSummarise);

    store.removeBookFromLibrary("b1");
    store.addBookToLibrary(storedBook("Detail"));
    // With the format "Detail" no prompt is found. The error is also logged, and no request is
    // sent.
    auto wrong = run(service->summarizeChapter("b1", "c2"));
    ASSERT_TRUE(wrong.error);
    EXPECT_EQ(*wrong.error, (AppError{"", -1, "Not found format book"}));
    EXPECT_TRUE(console.contains("Not found format book"));
    auto missing = run(service->summarizeChapter("nope", "c2"));
    // An unknown book completes empty, so only the two key_idea requests were ever sent.
    EXPECT_TRUE(missing.completed && missing.values.empty());
    EXPECT_EQ(backend.requests("/api/v1/chat").size(), 2u);
}

TEST_F(SearchFixture, StoredSummariesAdvanceTheRatingPromptUpToTheRemoteCount) {
    auto& store = ModelManagerImpl::shared();
    auto book = storedBook("key_idea");
    book.chapters.push_back(ChapterModel{"c3", "Ch 3", "", {}, false, std::nullopt});
    store.addBookToLibrary(book);
    // Only call_api counts here, with a threshold of 3.
    remote->ratingPublisher.accept(decodeJsonText<RatingPopupRCModel>(
                                       R"({"home":{"enable":false},"call_api":{"enable":true,"count":3}})")
                                       .value());
    std::vector<std::pair<std::int64_t, bool>> seen;
    for (auto id : {"c1", "c2", "c3"}) {
        reply(json::parse(R"({"content":"C","ideas":[]})"));
        run(service->summarizeChapter("b1", id));
        auto state = UserDefaultService::shared().ratingConfig();
        seen.emplace_back(state.count_create, state.canShow);
    }
    // The counter rises after each stored summary up to the remote count of 3 and stops there.
    // canShow turns true on the summary after it reached 3.
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, bool>>{{2, false}, {3, false}, {3, true}}));

    // With the switch off nothing is written.
    UserDefaultService::shared().keyValueStore().setText("ratingConfig", "x");
    auto off = remote->ratingConfigValue();
    off.call_api.enable = false;
    remote->ratingPublisher.accept(off);
    service->advanceRatingPromptCounter();
    EXPECT_EQ(UserDefaultService::shared().keyValueStore().text("ratingConfig"), "x");
}
