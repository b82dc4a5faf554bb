/*
 * Tests SearchRequestFlow against the local backend with a configuration whose prompts are a short
 * word plus a placeholder, so each chat request's last user message shows which prompt was filled
 * and with what. SetUp starts the backend, points the API base URL at it, loads the stores with
 * that configuration, gives them a fresh token and resets the shared cancel and error state.
 * RecordingDisplay logs each loading switch and counts popups. Chat replies are queued per path
 * and taken in order, so each test queues one reply per request it expects, including 401 refusals
 * that drive the token refresh. Category row balancing, the cover table and the speech service
 * defaults are covered as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

#include "DevBackend.h"
#include "Io/HttpClient.h"
#include "Models/JsonCoding.h"
#include "Network/ChatTransport.h"
#include "Platform/AnalyticsClient.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/SpeechToTextService.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "ViewModels/BookCoverTable.h"
#include "ViewModels/CategoryRows.h"
#include "ViewModels/SearchRequestFlow.h"
#include "ViewModels/SearchViewModel.h"

using namespace vireloom;
using nlohmann::json;

namespace {

constexpr const char* kChat = "/api/v1/chat";
constexpr const char* kToken = "/api/v1/auth/access-token";

// Wraps content as a chat reply: the content is serialized JSON text inside choices[0].message.
std::string envelope(const json& content) {
    return json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content.dump()}}}}}}}.dump();
}
// One book; tests recognise the page by its title T.
const json kPage = json::parse(R"({"data":[{"title":"T","subtitle":"S","author":"A","chapters":["c1"]}]})");

// Records what the flow does to its screen.
struct RecordingDisplay : SearchRequestDisplay {
    // Loading switches are logged as short strings so tests compare the whole sequence; popups are
    // only counted.
    std::vector<std::string> calls;
    int popups = 0;
    void setSearchLoading(bool on) override { calls.push_back(on ? "search on" : "search off"); }
    void setLoadMoreLoading(bool on) override { calls.push_back(on ? "more on" : "more off"); }
    void showErrorPopup() override { ++popups; }
    // Empty when nothing was logged, so waits on last() keep waiting instead of reading past the
    // end.
    std::string last() const { return calls.empty() ? "" : calls.back(); }
};

struct SearchFlowTest : ::testing::Test {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    DevBackend backend;
    // Set in SetUp to the shared manager; tests change limits through it.
    RemoteConfigManagerImpl* remote = nullptr;
    std::shared_ptr<RecordingDisplay> display = std::make_shared<RecordingDisplay>();
    std::shared_ptr<SearchRequestFlow> flow;

    void SetUp() override {
        ASSERT_TRUE(backend.start());
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        // Each user prompt is a word plus its placeholder, so a sent message such as Find stoic
        // names both the prompt and the input.
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env, R"JSON({
          "model_configs": {"main":"m","search":"m-search","text2speech":{"voice":"v","style":0,"speed":1,"stability":0.5,"similarity_boost":0.75}},
          "limit_configs": {"load_more":10,"input_search":50,"book_recently_count":5,"update_suggestion_request_count":3},
          "prompt_configs": {
            "search_text": {"system":"S","user":"Find replace_user_input"},
            "search_category": {"system":"SC","user":"Category replace_category"},
            "suggestion_book": {"system":"SS","user":"Like replace_book_titles"},
            "load_more": {"system":"unused","user":"More replace_loadmore"},
            "sum_key_idea_chapter": {"system":"SK","user":"K"},
            "sum_detail_chapter": {"system":"SD","user":"D"},
            "get_book": {"system":"SG","user":"G"}}
        })JSON"));
        remote = &RemoteConfigManagerImpl::shared();
        // Refusals then come only from queued 401 replies.
        backend.setRequireToken(false);
        // A fresh token: only forced checks ask for another.
        UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", static_cast<std::int64_t>(1'700'000'000)});
        // Shared globals, reset so a previous test's cancel or error does not carry over.
        requestCancelledByUser = false;
        lastApiError.reset();
        flow = std::make_shared<SearchRequestFlow>(display);
    }

    void replyBooks(const json& content = kPage) { backend.enqueue(kChat, ScriptedReply::json(200, envelope(content))); }
    void replyExpired() {
        backend.enqueue(kChat, ScriptedReply::json(401, R"({"detail":"Could not validate credentials"})"));
    }
    // The last entry of request index's messages array, which holds the filled user prompt.
    json userMessage(size_t index) { return json::parse(backend.requests(kChat).at(index).body)["messages"].back(); }
    bool settle(const std::function<bool()>& done) { return env.runUntil(done); }
    // Counts analytics events with this name whose value parameter equals the given string; events
    // without parameters are skipped.
    size_t eventCount(const std::string& name, const std::string& value) {
        size_t n = 0;
        for (const auto& e : AnalyticsClient::shared().events()) {
            if (e.name != name || !e.params) continue;
            for (const auto& [key, v] : *e.params)
                if (key == "value" && std::holds_alternative<std::string>(v) && std::get<std::string>(v) == value) ++n;
        }
        return n;
    }
};

}  // namespace

TEST_F(SearchFlowTest, ASearchByTextWhileOneIsProcessingDoesNothing) {
    // The hung reply keeps the first search running so the next calls arrive while it is
    // processing.
    backend.enqueue(kChat, ScriptedReply::hang());
    ASSERT_TRUE(flow->searchByText("stoic"));
    ASSERT_TRUE(settle([&] { return flow->isProcessing && backend.requests(kChat).size() == 1; })) << console.text();
    const auto calls = display->calls;
    const double started = flow->timeGen;

    env.advance(1);
    // A new text and an empty one are refused the same way.
    for (const std::string text : {"other", ""}) {
        SCOPED_TRACE("\"" + text + "\"");
        EXPECT_FALSE(flow->searchByText(text));
        EXPECT_EQ(display->calls, calls) << "the loading state is left alone";
        EXPECT_EQ(flow->timeGen, started) << "the running search keeps its start";
        EXPECT_EQ(flow->inputSearch, "") << "the running search keeps its text";
    }
    // Running pending work confirms no second request was queued by the refused calls.
    env.scheduler->runPending();
    EXPECT_EQ(backend.requests(kChat).size(), 1u);
    EXPECT_EQ(userMessage(0)["content"], "Find stoic");

    // Once it has ended, the field searches again; an empty text sends nothing.
    flow->cancelRunningSearch();
    ASSERT_TRUE(settle([&] { return !flow->isProcessing; }));
    backend.clearRequests();
    // An empty text is accepted but sends nothing; the one request seen is for other.
    EXPECT_TRUE(flow->searchByText(""));
    replyBooks();
    EXPECT_TRUE(flow->searchByText("other"));
    ASSERT_TRUE(settle([&] { return display->last() == "search off" && !flow->isProcessing; })) << console.text();
    ASSERT_EQ(backend.requests(kChat).size(), 1u);
    EXPECT_EQ(userMessage(0)["content"], "Find other");
}

TEST_F(SearchFlowTest, ExpiredCredentialsRefreshTheTokenOnceAndResendTheSameSearch) {
    struct Case {
        std::string text, category, expectedUser;
    };
    // A text search and a category search: each first gets a 401, then one forced token request
    // and one resend with the same message.
    for (const Case& c : {Case{"stoic", "", "Find stoic"}, Case{"", "History", "Category History"}}) {
        SCOPED_TRACE(c.expectedUser);
        backend.clearRequests();
        display->calls.clear();
        replyExpired();
        replyBooks();
        flow->inputSearch = c.text;
        flow->cateSearch = c.category;
        flow->stateRequest = StateResquest::searchBook;
        flow->startSearchRequest();
        ASSERT_TRUE(settle([&] { return display->last() == "search off"; })) << console.text();
        EXPECT_EQ(backend.requests(kToken).size(), 1u);  // forced, although the token was fresh
        ASSERT_EQ(backend.requests(kChat).size(), 2u);
        EXPECT_EQ(userMessage(0)["content"], c.expectedUser);
        EXPECT_EQ(userMessage(1)["content"], c.expectedUser);
        EXPECT_EQ(display->popups, 0);
        EXPECT_FALSE(flow->isTokenExpire());
        EXPECT_FALSE(flow->isProcessing);
        EXPECT_EQ(ModelManagerImpl::shared().searchResultPublisher.value().size(), 1u);
    }

    // A second refusal in a row ends with the error popup and no further token.
    backend.clearRequests();
    replyExpired();
    replyExpired();
    flow->inputSearch = "again";
    flow->startSearchRequest();
    ASSERT_TRUE(settle([&] { return display->popups == 1; }));
    EXPECT_EQ(display->last(), "search off");
    // Still one token request: the second refusal in a row goes to the popup instead of refreshing
    // again.
    EXPECT_EQ(backend.requests(kToken).size(), 1u);
    EXPECT_EQ(backend.requests(kChat).size(), 2u);
    EXPECT_FALSE(flow->isTokenExpire());
    ASSERT_TRUE(lastApiError.has_value());
    // The detail text of the refusal becomes the last API error message.
    EXPECT_EQ(lastApiError->message, "Could not validate credentials");
    EXPECT_GE(eventCount("api_error", "get_data"), 1u);
}

TEST_F(SearchFlowTest, LoadMoreWithoutARemoteCountSendsNothingAndResetsTheFooter) {
    // loadMoreCount is a global seeded from the configuration; at 0 the footer is switched on and
    // off and no request is sent.
    loadMoreCount = 0;
    flow->loadMoreResults();
    EXPECT_EQ(display->calls, (std::vector<std::string>{"more on", "more off"}));
    env.advance(1);
    EXPECT_TRUE(backend.requests(kChat).empty());

    // With a count the page is appended and the footer goes idle, nothing logged as success.
    loadMoreCount = 10;
    const size_t successes = eventCount("api_success", "get_data");
    // One existing result, so the appended page makes two.
    ModelManagerImpl::shared().searchResultPublisher.accept({BookSearchModel{"A", "", "", {}}});
    replyBooks();
    flow->loadMoreResults();
    // Four calls: the on and off from the attempt above plus this one's on and off.
    ASSERT_TRUE(settle([&] { return display->last() == "more off" && display->calls.size() == 4; }));
    EXPECT_EQ(ModelManagerImpl::shared().searchResultPublisher.value().size(), 2u);
    EXPECT_EQ(eventCount("api_success", "get_data"), successes);
}

TEST_F(SearchFlowTest, AFailedTokenRequestEndsTheSearchWithThePopup) {
    // Timestamp 0 makes the token stale, so a token is asked for first; the 500 ends the search
    // before any chat request.
    UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});  // stale
    backend.enqueue(kToken, ScriptedReply::json(500, R"({"detail":"down"})"));
    flow->inputSearch = "stoic";
    flow->startSearchRequest();
    ASSERT_TRUE(settle([&] { return display->popups == 1; })) << console.text();
    EXPECT_EQ(display->calls, (std::vector<std::string>{"search on", "search off"}));
    EXPECT_TRUE(backend.requests(kChat).empty());
    EXPECT_FALSE(flow->isProcessing);
}

TEST_F(SearchFlowTest, ACancelledSearchShowsNoPopupAndEmptiesTheResults) {
    backend.enqueue(kChat, ScriptedReply::hang());
    flow->inputSearch = "slow";
    flow->startSearchRequest();
    ASSERT_TRUE(settle([&] { return backend.requests(kChat).size() == 1; }));
    // Published while the request hangs; the cancel itself must clear it, before the flow settles.
    ModelManagerImpl::shared().searchResultPublisher.accept({BookSearchModel{"old", "", "", {}}});
    flow->cancelRunningSearch();
    EXPECT_TRUE(ModelManagerImpl::shared().searchResultPublisher.value().empty());
    ASSERT_TRUE(settle([&] { return display->last() == "search off"; })) << console.text();
    EXPECT_EQ(display->popups, 0);
    // The cancel flag is not left set once the flow has ended.
    EXPECT_FALSE(requestCancelledByUser);
    EXPECT_FALSE(flow->isProcessing);
}

TEST_F(SearchFlowTest, LibraryChangesCountTowardsTheRemoteLimitBeforeAskingForSuggestions) {
    auto books = [](size_t n) {
        std::vector<BookModel> list(n);
        for (size_t i = 0; i < n; ++i) list[i].title = "B" + std::to_string(i);
        return list;
    };
    auto& store = UserDefaultService::shared();
    auto setLimit = [&](std::int64_t limit) {
        LimitConfigModel l = remote->limitConfigPublisher.value();
        l.updateSuggestionRequestCount = limit;
        remote->limitConfigPublisher.accept(l);
    };

    // Stored 0, limit 2: opening with 3 books stores 1, the next change 2, the one after asks.
    setLimit(2);
    store.setUpdateSuggestionRequestCount(0);
    flow->handleLibraryChange(books(3));
    EXPECT_EQ(store.updateSuggestionRequestCount(), 1);
    flow->handleLibraryChange(books(3));  // same count: not a change
    flow->handleLibraryChange(books(4));
    EXPECT_EQ(store.updateSuggestionRequestCount(), 2);
    replyBooks();
    // The counter has reached the limit of 2, so this change asks for suggestions and resets it to
    // 0.
    flow->handleLibraryChange(books(7));
    EXPECT_EQ(store.updateSuggestionRequestCount(), 0);
    // The suggestion refresh must not overwrite stateRequest, which decides the user's next
    // search.
    EXPECT_EQ(flow->stateRequest, StateResquest::searchBook) << "the refresh leaves the user's next request alone";
    ASSERT_TRUE(settle([&] { return ModelManagerImpl::shared().suggestionBookPublisher.value().size() == 1; }));
    EXPECT_EQ(userMessage(0)["content"], "Like B0, B1, B2, B3, B4");  // the first five only
    EXPECT_TRUE(display->calls.empty());                               // no loading state

    // An empty library never asks and leaves the counter alone once it has reached the limit.
    store.setUpdateSuggestionRequestCount(4);
    setLimit(4);
    flow->handleLibraryChange({});
    EXPECT_EQ(store.updateSuggestionRequestCount(), 4);

    // A suggestion refused for expired credentials is asked once more after a forced token.
    backend.clearRequests();
    replyExpired();
    replyBooks();
    // From the empty list to one book is a change, and with the counter at its limit of 4 it asks
    // straight away.
    flow->handleLibraryChange(books(1));
    ASSERT_TRUE(settle([&] { return backend.requests(kChat).size() == 2; }));
    EXPECT_EQ(backend.requests(kToken).size(), 1u);
    EXPECT_EQ(display->popups, 0);
}

TEST_F(SearchFlowTest, TheGuidedReplayShowsTheSharedSuggestionsAtOnceAndWritesTheConversationOffTheMainThread) {
    auto& manager = ModelManagerImpl::shared();
    ASSERT_TRUE(env.settle());
    // The store holds other books than the list the state store shares: the store is not read for it.
    UserDefaultService::shared().setSuggestionBook({{"stored", "", "", {}}});
    const SearchResultList shared{{"Walden", "Life", "Thoreau", {"Economy"}}};
    manager.suggestionBookPublisher.accept(shared);
    manager.searchResultPublisher.accept({BookSearchModel{"old", "", "", {}}});
    {
        // HeldQueue holds the background scheduler for its scope, so anything posted there waits
        // until the scope ends.
        test::HeldQueue busy(sharedSchedulers().background);
        flow->searchDefaultCategory();
        const auto shown = manager.searchResultPublisher.value();
        ASSERT_EQ(shown.size(), 1u);
        // Equal addresses show the published list shares its elements with the suggestions rather
        // than holding a copy.
        EXPECT_EQ(&shown[0], &shared[0]) << "the shared books themselves: " << shown[0].title;
        EXPECT_EQ(display->last(), "search off");
        env.scheduler->runPending();
        EXPECT_TRUE(searchHistory.empty()) << "the books are written out on the background queue";
    }
    ASSERT_TRUE(env.settle());
    // Three history entries: entry 1 holds the filled category prompt, entry 2 the shown books as
    // JSON.
    ASSERT_EQ(searchHistory.size(), 3u);
    EXPECT_EQ(searchHistory[1].content, "Category Personal Development");
    EXPECT_EQ(decodeJsonText<std::vector<BookSearchModel>>(searchHistory[2].content), shared);
    // The replay sends nothing to the backend.
    EXPECT_TRUE(backend.requests().empty());

    // A search answered after the replay began keeps its own conversation, though the replay's books are
    // written out after its reply was read.
    searchHistory.clear();
    replyBooks();
    // Held so that both the search's history and the replay's queued write wait until
    // busy.reset().
    std::optional<test::HeldQueue> busy(std::in_place, sharedSchedulers().background);
    flow->viewModel->searchBooks("stoic", "").subscribe([](const SearchResultList&) {});
    ASSERT_TRUE(settle([&] { return backend.requests(kChat).size() == 1 && HttpClient::unfinishedRequests() == 0; }));
    flow->searchDefaultCategory();
    busy.reset();
    ASSERT_TRUE(env.settle());
    const auto shown = manager.searchResultPublisher.value();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "T");
    ASSERT_EQ(searchHistory.size(), 3u);
    EXPECT_EQ(searchHistory[1].content, "Find stoic");
    // History holds the search's message and its result, not the replay's books.
    EXPECT_EQ(decodeJsonText<std::vector<BookSearchModel>>(searchHistory[2].content), shown);
}

TEST_F(SearchFlowTest, TheGuidedReplayReadsTheStoreOffTheMainThreadUntilTheSuggestionsArePublished) {
    auto& manager = ModelManagerImpl::shared();
    auto& store = UserDefaultService::shared();
    ASSERT_TRUE(env.settle());
    manager.suggestionBookPublisher.accept({});
    const std::vector<BookSearchModel> stored{{"Walden", "Life", "Thoreau", {"Economy"}}};
    const SearchResultList old{BookSearchModel{"old", "", "", {}}};
    struct Case {
        const char* name;
        std::vector<BookSearchModel> stored;
        bool cancelled;  // the search is cancelled while the store is read
        std::vector<BookSearchModel> shown;
    };
    // Three cases: stored books are shown, an empty store shows nothing, and a cancel during the
    // read shows nothing and writes no history.
    for (const Case& c : {Case{"stored", stored, false, stored}, Case{"nothing stored", {}, false, {}},
                          Case{"cancelled meanwhile", stored, true, {}}}) {
        SCOPED_TRACE(c.name);
        store.setSuggestionBook(c.stored);
        manager.searchResultPublisher.accept(old);
        display->calls.clear();
        searchHistory.clear();
        {
            test::HeldQueue busy(sharedSchedulers().background);
            flow->searchDefaultCategory();
            env.scheduler->runPending();
            EXPECT_EQ(manager.searchResultPublisher.value(), old) << "nothing read on main";
            EXPECT_TRUE(display->calls.empty());
            if (c.cancelled) flow->cancelRunningSearch();
        }
        ASSERT_TRUE(env.settle());
        EXPECT_EQ(manager.searchResultPublisher.value(), c.shown);
        // A cancelled replay does not even switch the loading state off.
        EXPECT_EQ(display->calls, c.cancelled ? std::vector<std::string>{} : std::vector<std::string>{"search off"});
        EXPECT_EQ(searchHistory.size(), c.cancelled ? 0u : 3u);
    }
}

TEST(CategoryRows, RowsAreBalancedByMeasuredWidthKeepingTheListOrder) {
    // Each title's text width is given by its length in tens: "x" measures 49 + 51 = 100.
    auto measure = [](const std::string& title) { return title.size() * 49.0; };
    auto make = [](std::vector<int> sizes) {
        std::vector<CategoryModel> list;
        for (size_t i = 0; i < sizes.size(); ++i) list.push_back({std::to_string(i), std::string(sizes[i], 'x'), "", ""});
        return list;
    };
    auto counts = [&](const CategoryRows::Rows& rows) {
        return std::vector<size_t>{rows[0].size(), rows[1].size(), rows[2].size()};
    };
    struct Case {
        std::vector<int> sizes;
        std::vector<size_t> rows;
    };
    // 1 → 100 wide; 21 → 1080 wide (a tag ten times the others' measure, near enough).
    for (const Case& c : {Case{{1}, {1, 0, 0}}, Case{{1, 1}, {1, 1, 0}}, Case{{1, 1, 1, 1, 1}, {2, 2, 1}},
                          Case{{1, 1, 1, 21}, {3, 1, 0}}, Case{{21, 1, 1, 1}, {1, 2, 1}},
                          Case{std::vector<int>(6, 1), {2, 2, 2}}, Case{std::vector<int>(9, 1), {3, 3, 3}}, Case{{}, {0, 0, 0}}}) {
        const auto rows = CategoryRows::balanceCategoryRows(make(c.sizes), measure);
        EXPECT_EQ(counts(rows), c.rows) << c.sizes.size() << " tags";
        std::vector<std::string> order;
        for (const auto& row : rows)
            for (const auto& tag : row) order.push_back(tag.id);
        // Flattening the rows must give the ids in list order.
        for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], std::to_string(i));
    }
    // One tag of width 100 gives 140, which is 100 plus 20 on each side; with no rows only the two
    // 20s remain, 40.
    EXPECT_EQ(CategoryRows::categoryContentWidth(CategoryRows::balanceCategoryRows(make({1}), measure), 20, measure), 140);
    EXPECT_EQ(CategoryRows::categoryContentWidth({}, 20, measure), 40);
}

TEST(BookCoverTable, CoversCycleThroughTheFirstEntriesOfTheTable) {
    // Each expected name is the index modulo the count plus one: 25 modulo 13 is 12, giving 13; 11
    // modulo 6 is 5, giving 6; 8 modulo 6 is 2, giving 3.
    EXPECT_EQ(BookCoverTable::coverFor(0, 13), "book_sample_1");
    EXPECT_EQ(BookCoverTable::coverFor(25, 13), "book_sample_13");
    EXPECT_EQ(BookCoverTable::coverFor(5, 6), "book_sample_6");
    EXPECT_EQ(BookCoverTable::coverFor(11, 6), "book_sample_6");
    EXPECT_EQ(BookCoverTable::coverFor(8, 6), "book_sample_3");
}

TEST(SpeechToTextService, CreatingItStartsNothing) {
    SpeechToTextService service;
    EXPECT_FALSE(service.audioEngine().isRunning);
    EXPECT_FALSE(service.recognitionRequest().has_value());
    EXPECT_FALSE(service.recognitionTask().has_value());
    // No recogniser on this platform, so nothing to be the delegate of.
    EXPECT_EQ(service.isRecognizerDelegate(), service.speechRecognizer().has_value());
}

TEST_F(SearchFlowTest, ARefusedTokenRepeatsBothTheSuggestionRefreshAndTheSearch) {
    // A fresh token refused while both are in flight; a stale token with a search right after opening.
    for (bool stale : {false, true}) {
        SCOPED_TRACE(stale);
        flow = std::make_shared<SearchRequestFlow>(display);
        display->popups = 0;
        backend.clearRequests();
        // Stale case: timestamp 0 forces a token before anything is sent, so no 401s are queued
        // and each request is sent once.
        UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", stale ? 0 : static_cast<std::int64_t>(1'700'000'000)});
        // Counter and limit both 0, so the library change below asks for suggestions at once.
        UserDefaultService::shared().setUpdateSuggestionRequestCount(0);
        LimitConfigModel limits = remote->limitConfigPublisher.value();
        limits.updateSuggestionRequestCount = 0;
        remote->limitConfigPublisher.accept(limits);
        ModelManagerImpl::shared().searchResultPublisher.accept({});
        ModelManagerImpl::shared().suggestionBookPublisher.accept({});
        // Fresh case: both first requests are refused, and each is sent once more after a forced
        // token.
        if (!stale) {
            replyExpired();
            replyExpired();
        }
        replyBooks();
        replyBooks();

        std::vector<BookModel> library(2);
        library[0].title = "Walden";
        library[1].title = "Emma";
        flow->handleLibraryChange(library);
        flow->inputSearch = "stoic";
        flow->stateRequest = StateResquest::searchBook;
        flow->startSearchRequest();
        ASSERT_TRUE(settle([&] {
            return ModelManagerImpl::shared().searchResultPublisher.value().size() == 1 &&
                   ModelManagerImpl::shared().suggestionBookPublisher.value().size() == 1 && !flow->isProcessing;
        })) << console.text();
        // Advancing afterwards gives any late popup or resend time to appear.
        env.advance(1);
        EXPECT_EQ(display->popups, 0);
        EXPECT_EQ(display->last(), "search off");
        EXPECT_FALSE(flow->isTokenExpire());
        // A multiset, since the two requests for each message may interleave with the other's.
        std::multiset<std::string> sent;
        for (size_t i = 0; i < backend.requests(kChat).size(); ++i) sent.insert(userMessage(i)["content"]);
        const size_t each = stale ? 1 : 2;
        EXPECT_EQ(sent.count("Like Walden, Emma"), each);
        EXPECT_EQ(sent.count("Find stoic"), each);
    }
}

TEST_F(SearchFlowTest, ACancelledSearchNeverDeliversWhateverTheTimingOfTheCancel) {
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        display->calls.clear();
        ModelManagerImpl::shared().searchResultPublisher.accept({});
        replyBooks();
        flow->inputSearch = "race";
        flow->startSearchRequest();
        // The cancel lands before the request is sent, while it is on the wire, or as it is answered.
        env.runUntil([] { return false; }, 0.0003 * (i % 20));
        flow->cancelRunningSearch();
        ASSERT_TRUE(settle([&] { return display->last() == "search off" && !flow->isProcessing; })) << console.text();
        // Half a second more gives a late reply time to be delivered before the results are
        // checked.
        env.advance(0.5);
        EXPECT_TRUE(ModelManagerImpl::shared().searchResultPublisher.value().empty());
        EXPECT_EQ(display->popups, 0);
        EXPECT_FALSE(requestCancelledByUser);
    }
}
