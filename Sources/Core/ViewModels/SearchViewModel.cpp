/*
 * Builds the AI chat requests behind search, load more, suggestions, book details and chapter
 * summaries. It turns their replies into published results, stored records and a kept
 * conversation. Each request is a cold Observable from withService, which locks the view model
 * only when subscribed. searchHistory holds the running search conversation: a search reply resets
 * it, each load more appends its question and answer, and seedSearchHistory can replace it with a
 * category seed. searchReplies and seedsWriting_ order these writers, so a seed never overwrites a
 * newer reply and a load more waits for pending seeds.
 */
#include "SearchViewModel.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <nlohmann/json.hpp>

#include "LibraryViewModel.h"
#include "Models/JsonCoding.h"
#include "Models/ResponseBookSearchModel.h"
#include "Models/ResponseSumChapterModel.h"
#include "Models/ResponseSumDetaikChapterModel.h"
#include "Network/ChatTransport.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"
#include "Platform/TextBounds.h"
#include "Platform/Uuid.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

// Holds the system and user messages of the last search and the JSON text of each page since then;
// a load more sends all of it.
std::vector<MessageModel> searchHistory;

namespace {

// How many times a search's reply has replaced the results; main queue only.
std::uint64_t searchReplies = 0;

template <class T>
std::string printed(const T& value) {
    // A value that fails to encode is logged as "?" instead of failing the request.
    return encodeJsonText(value).value_or("?");
}

// A page of the AI's books with its text for the conversation. Both are made where the reply is
// decoded, off the main thread: a page may hold tens of thousands of books.
struct SearchReplyPage {
    std::vector<BookSearchModel> books;
    std::optional<std::string> text;  // none when the books cannot be written as JSON text
};

bool fromJson(const nlohmann::json& in, SearchReplyPage& out) {
    ResponseBookSearchModel reply;
    if (!fromJson(in, reply)) return false;
    // The text is encoded before the books are moved out of reply.data.
    out.text = encodeJsonText(reply.data);
    out.books = std::move(reply.data);
    return true;
}

// The suggested books, decoded off the main thread into the list that is stored and published.
struct SuggestionReply {
    // The list sits behind a shared pointer, so the store and publish closures capture a pointer
    // rather than the list.
    std::shared_ptr<const std::vector<BookSearchModel>> books;
};

bool fromJson(const nlohmann::json& in, SuggestionReply& out) {
    ResponseBookSearchModel reply;
    if (!fromJson(in, reply)) return false;
    out.books = std::make_shared<const std::vector<BookSearchModel>>(std::move(reply.data));
    return true;
}

// Runs the request's work when subscribed, with the service held strongly only from then on.
template <class T>
Observable<T> withService(const std::weak_ptr<SearchViewModel>& weak,
                          std::function<void(const std::shared_ptr<SearchViewModel>&, Emitter<T>)> work) {
    return Observable<T>::create([weak, work](Emitter<T> e) {
        auto self = weak.lock();
        // If the view model is already gone, the request ends with no value and no error.
        if (!self) {
            e.onCompleted();
            return Disposable();
        }
        work(self, e);
        return Disposable();
    });
}

}  // namespace

std::shared_ptr<SearchViewModel> SearchViewModel::shared() {
    static auto& instance = *new SharedInstance<SearchViewModel>();
    return instance.get();
}

// libraryHold_ keeps the shared LibraryViewModel alive for as long as this object, because
// libraryViewModel is only a reference into it.
SearchViewModel::SearchViewModel()
    : libraryViewModel(*LibraryViewModel::shared()),
      remoteConfigManager(RemoteConfigManagerImpl::shared()),
      modelManager(ModelManagerImpl::shared()),
      libraryHold_(LibraryViewModel::shared()) {}

std::string SearchViewModel::fillPlaceholders(std::string text,
                                              const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [placeholder, value] : values) {
        // An empty placeholder is skipped, because find would match it at every position and the
        // loop would never advance.
        if (placeholder.empty()) continue;
        std::string out;
        size_t from = 0;
        // Every occurrence is replaced and the scan resumes after it, so a value is not searched
        // again for the same placeholder, though later pairs do apply to earlier values. For
        // example, "A replace_category B replace_category" with "Fiction" becomes "A Fiction B
        // Fiction".
        for (size_t at; (at = text.find(placeholder, from)) != std::string::npos; from = at + placeholder.size())
            out.append(text, from, at - from).append(value);
        out.append(text, from, std::string::npos);
        text = std::move(out);
    }
    return text;
}

std::string SearchViewModel::loadMoreCountText() const {
    return std::to_string(remoteConfigManager.limitConfigValue().loadMore);
}

std::vector<MessageModel> SearchViewModel::categoryMessages(const std::string& category) const {
    // The prompt config is read on each call, so a remote update applies to the next request.
    auto role = remoteConfigManager.promptConfigValue().searchCategory;
    return {{"system", role.system},
            {"user", fillPlaceholders(role.user, {{"replace_category", category}, {"replace_loadmore", loadMoreCountText()}})}};
}

Observable<SearchResultList> SearchViewModel::searchBooks(const std::string& text, const std::string& category,
                                                                      std::shared_ptr<ChatCancelToken> cancelToken) {
    using List = SearchResultList;
    return withService<List>(weak_from_this(), [text, category, cancelToken](const std::shared_ptr<SearchViewModel>& self,
                                                                             Emitter<List> e) {
        std::vector<MessageModel> messages;
        // A typed text picks the text prompt, and an empty one asks by category. Both give exactly
        // two messages, which the reply handler relies on when it takes messages[0] and
        // messages[1].
        if (!text.empty()) {
            auto role = self->remoteConfigManager.promptConfigValue().searchText;
            messages = {{"system", role.system},
                        {"user", fillPlaceholders(role.user, {{"replace_user_input", text},
                                                              {"replace_loadmore", self->loadMoreCountText()}})}};
        } else {
            messages = self->categoryMessages(category);
        }
        Console::log("===> CHECK POINT 1 - SEARCH REQUEST: " + printed(messages));
        sendChatRequest<SearchReplyPage>(
            messages, true, 1, [self, messages, e](std::optional<SearchReplyPage> reply, std::optional<AppError> error) {
                if (!reply) {
                    e.onError(error.value_or(AppError{}));
                    return;
                }
                const SearchResultList books(std::move(reply->books));
                // The books are published before the encoding check, so they show even when the
                // request then fails.
                self->modelManager.searchResultPublisher.accept(books);
                // Counting every reply lets a category seed begun before this reply see that it is
                // out of date.
                ++searchReplies;
                if (!reply->text) {
                    Console::log("Failed to encode: invalid text");
                    e.onError(AppError{"", -1, "Failed to encode"});
                    return;
                }
                // A new search starts the conversation over with its two prompts and the reply
                // page.
                searchHistory = {messages[0], messages[1], {"system", std::move(*reply->text)}};
                e.success(books);
            },
            cancelToken);
    });
}

Observable<SearchResultList> SearchViewModel::loadMoreBooks() {
    using List = SearchResultList;
    return withService<List>(weak_from_this(), [](const std::shared_ptr<SearchViewModel>& self, Emitter<List> e) {
        // The question is built when subscribed, from the prompt config of that moment.
        MessageModel user{"user", fillPlaceholders(self->remoteConfigManager.promptConfigValue().loadMore.user,
                                                   {{"replace_loadmore", self->loadMoreCountText()}})};
        auto send = [user, e](const std::shared_ptr<SearchViewModel>& self) {
            // The request gets a copy of the history plus the new question. The shared history
            // gains the question at once, before any reply comes.
            auto messages = std::make_shared<std::vector<MessageModel>>(searchHistory);
            messages->push_back(user);
            searchHistory.push_back(user);
            // The conversation may hold every page so far: it is written out off the main thread, on the
            // queue the chat request is made on, so this line stays ahead of the request's own.
            sharedSchedulers().userInteractive->schedule(
                [messages] { Console::log("===> Load more request list: " + printed(*messages)); });
            sendChatRequest<SearchReplyPage>(
                *messages, true, 1, [self, e](std::optional<SearchReplyPage> reply, std::optional<AppError> error) {
                    if (!reply) {
                        e.onError(error.value_or(AppError{}));
                        return;
                    }
                    const bool encoded = reply->text.has_value();
                    // The reply page joins the history only when it was encoded. The books are
                    // appended to the results either way, and then the request fails.
                    if (encoded) searchHistory.push_back({"system", std::move(*reply->text)});
                    else Console::log("Failed to encode: invalid text");
                    const SearchResultList page(std::move(reply->books));
                    self->modelManager.appendSearchResults(page);
                    if (!encoded) {
                        e.onError(AppError{"", -1, "Failed to encode"});
                        return;
                    }
                    e.success(page);
                });
        };
        // The conversation is only touched on the main queue, and continued once a seed still being
        // written has set it.
        sharedSchedulers().main->schedule([self, send, e] {
            // What waits for a seed holds the service weakly: the service keeps it.
            self->afterSeeds([weak = std::weak_ptr<SearchViewModel>(self), send, e] {
                // If the view model is gone by the time the seeds finish, the request completes
                // with no value.
                if (auto held = weak.lock()) send(held);
                else e.onCompleted();
            });
        });
    });
}

Observable<SearchResultList> SearchViewModel::fetchSuggestedBooks(const std::vector<std::string>& titles) {
    using List = SearchResultList;
    return withService<List>(weak_from_this(), [titles](const std::shared_ptr<SearchViewModel>& self, Emitter<List> e) {
        std::string joined;
        // Titles are joined with ", ", so {"A", "B"} gives "A, B".
        for (size_t i = 0; i < titles.size(); ++i) joined += (i ? ", " : "") + titles[i];
        auto role = self->remoteConfigManager.promptConfigValue().suggestionBook;
        std::vector<MessageModel> messages = {{"system", role.system},
                                              {"user", fillPlaceholders(role.user, {{"replace_book_titles", joined}})}};
        Console::log("===> CHECK POINT 1 - SUGGESTION BOOK REQUEST: " + printed(messages));
        sendChatRequest<SuggestionReply>(
            messages, true, 1, [self, e](std::optional<SuggestionReply> reply, std::optional<AppError> error) {
                if (!reply) {
                    e.onError(error.value_or(AppError{}));
                    return;
                }
                // The reply may hold tens of thousands of books: they are written out and stored on the
                // background queue, in the order the replies came, and the list that everyone shares is
                // published on main once stored.
                sharedSchedulers().background->schedule([self, e, books = std::move(reply->books)] {
                    // The store write runs before the publish, so any list seen on the main queue
                    // is already stored.
                    self->userDefault.setSuggestionBook(*books);
                    sharedSchedulers().main->schedule([self, e, list = SearchResultList(books)] {
                        self->modelManager.suggestionBookPublisher.accept(list);
                        e.success(list);
                    });
                });
            });
    });
}

void SearchViewModel::seedSearchHistory(const std::string& category, SearchResultList books) {
    // The seed is counted at once, before the background work, so a load more asked for right
    // after this call waits for it.
    ++seedsWriting_;
    // The list may hold tens of thousands of books.
    sharedSchedulers().background->schedule([weak = weak_from_this(), messages = categoryMessages(category),
                                             books = std::move(books), seenReplies = searchReplies]() mutable {
        auto pageText = encodeJsonText(books);
        if (pageText) messages.push_back({"system", std::move(*pageText)});
        else Console::log("Failed to encode: invalid text");
        sharedSchedulers().main->schedule(
            [weak, messages = std::move(messages), seenReplies, encoded = pageText.has_value()]() mutable {
                // The seed replaces the history only if its page was encoded and no search reply
                // arrived in the meantime.
                if (encoded && searchReplies == seenReplies) searchHistory = std::move(messages);
                // seedWritten runs whether the seed was applied or not, so waiting load mores are
                // released either way. It is skipped only once the view model is gone.
                if (auto self = weak.lock()) self->seedWritten();
            });
    });
}

void SearchViewModel::afterSeeds(std::function<void()> work) {
    // With no seed pending, the work runs at once, in the caller.
    if (seedsWriting_ == 0) return work();
    waitingForSeeds_.push_back(std::move(work));
}

void SearchViewModel::seedWritten() {
    // For example, two seeds raise the count to 2. The first to finish leaves 1 and runs nothing,
    // and the second reaches 0 and runs all the waiting work.
    if (--seedsWriting_ > 0) return;
    // The list is emptied before the work runs, so anything that work queues lands in a fresh
    // list.
    for (auto& work : std::exchange(waitingForSeeds_, {})) work();
}

Observable<BookLanguageModel> SearchViewModel::fetchBookDetail(const BookSearchModel& book) {
    return withService<BookLanguageModel>(
        weak_from_this(), [book](const std::shared_ptr<SearchViewModel>& self, Emitter<BookLanguageModel> e) {
            const auto language = self->userDefault.optionsSum().language;
            const auto countries = self->remoteConfigManager.countryListValue();
            // The user's summary language must match a country id in the remote list; otherwise
            // the request completes with no value.
            auto country = std::find_if(countries.begin(), countries.end(),
                                        [&](const CountryModel& c) { return c.id == language; });
            if (country == countries.end()) {
                e.onCompleted();
                return;
            }
            auto role = self->remoteConfigManager.promptConfigValue().getBook;
            std::vector<MessageModel> messages = {
                {"system", role.system},
                {"user", fillPlaceholders(role.user, {{"replace_book_title", book.title},
                                                      {"replace_book_author", book.author},
                                                      {"replace_language", country->language}})}};
            sendChatRequest<BookLanguageModel>(
                messages, false, 1, [self, e](std::optional<BookLanguageModel> reply, std::optional<AppError> error) {
                    if (reply) e.success(*reply);
                    else e.onError(error.value_or(AppError{}));
                });
        });
}

Observable<std::string> SearchViewModel::summarizeChapter(const std::string& bookId, const std::string& chapterId) {
    return withService<std::string>(weak_from_this(), [bookId, chapterId](const std::shared_ptr<SearchViewModel>& self,
                                                                         Emitter<std::string> e) {
        // The book is looked up in the library snapshot current when the request is subscribed.
        const auto book = self->libraryViewModel.modelManager.libraryPublisher.value().findShared(bookId);
        if (!book) return e.onCompleted();
        auto chapter = std::find_if(book->chapters.begin(), book->chapters.end(),
                                    [&](const ChapterModel& c) { return c.id == chapterId; });
        const auto countries = self->remoteConfigManager.countryListValue();
        auto country = std::find_if(countries.begin(), countries.end(),
                                    [&](const CountryModel& c) { return c.id == book->language; });
        // A missing chapter, or a book language with no matching country, also completes with no
        // value, as a missing book does above.
        if (chapter == book->chapters.end() || country == countries.end()) return e.onCompleted();

        const std::string format = book->format.value_or("");
        // Only "key_idea" and "detail" are handled; a missing format counts as empty and fails.
        const bool keyIdeas = format == "key_idea";
        if (!keyIdeas && format != "detail") {
            // Such a request cannot be built; end it so that a summarising run never waits on it.
            Console::log("Not found format book");
            return e.onError(AppError{"", -1, "Not found format book"});
        }
        const auto prompts = self->remoteConfigManager.promptConfigValue();
        const RoleModel& role = keyIdeas ? prompts.sumKeyIdeaChapter : prompts.sumDetailChapter;
        std::vector<MessageModel> messages = {
            {"system", role.system},
            {"user", fillPlaceholders(role.user, {{"replace_chapter_title", chapter->title},
                                                  {"replace_book_title", book->title},
                                                  {"replace_book_author", book->author},
                                                  {"replace_language", country->language},
                                                  {"replace_tone", book->tone.value_or("")},
                                                  {"replace_length", book->length.value_or("")}})}};
        Console::log("===> prompt summarize: " + printed(messages));
        auto store = [self, bookId, chapterId = chapter->id, e](const std::string& replyText, const std::string& content,
                                                               const std::vector<std::string>& ideas) {
            Console::log("===> Sum first chapter 2-------: " + boundedText(replyText, kLoggedTextLimit));
            // The summary counts once it is stored: a run never moves on from a chapter the store lost.
            std::weak_ptr<SearchViewModel> weak = self;
            self->libraryViewModel.modelManager.saveChapterSummary(
                bookId, chapterId, content, ideas, [weak, e](const StoreResult& stored) {
                    // A failed store write fails the request with the store's description and
                    // leaves the rating counter alone.
                    if (!stored.holds()) return e.onError(AppError{"", -1, stored.error()->description()});
                    // The rating counter moves only for a stored summary, and only while the view
                    // model still exists.
                    if (auto model = weak.lock()) model->advanceRatingPromptCounter();
                    e.success(std::string());
                });
        };
        if (keyIdeas) {
            sendChatRequest<ResponseSumChapterModel>(
                messages, false, 1, [store, e](std::optional<ResponseSumChapterModel> reply, std::optional<AppError> error) {
                    if (reply) store(printed(*reply), reply->content, reply->ideas);
                    else e.onError(error.value_or(AppError{}));
                });
        } else {
            sendChatRequest<ResponseSumDetaikChapterModel>(
                messages, false, 1,
                [store, e](std::optional<ResponseSumDetaikChapterModel> reply, std::optional<AppError> error) {
                    // A detail reply carries no ideas, so an empty list is stored.
                    if (reply) store(printed(*reply), reply->content, {});
                    else e.onError(error.value_or(AppError{}));
                });
        }
    });
}

std::vector<ChapterModel> SearchViewModel::makeChapters(const std::vector<std::string>& titles) const {
    std::vector<ChapterModel> chapters;
    // Each title becomes a chapter with a newly generated UUID id.
    for (const auto& title : titles) chapters.push_back(ChapterModel{makeUuidString(), title, "", {}, false, std::nullopt});
    Console::log("===> Short chapter: " + printed(chapters));
    return chapters;
}

std::optional<BookFullOptionModel> SearchViewModel::makeBookFullOption(const BookLanguageModel& details) const {
    const auto options = userDefault.optionsSum();
    auto findById = [](const auto& list, const std::string& id) {
        return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.id == id; });
    };
    const auto tones = remoteConfigManager.toneListValue();
    const auto lengths = remoteConfigManager.lengthListValue();
    const auto formats = remoteConfigManager.formatListValue();
    auto tone = findById(tones, options.tone);
    auto length = findById(lengths, options.sumLength);
    auto format = findById(formats, options.sumFormat);
    // The user's tone, length and format ids must all be found in the remote lists; any miss gives
    // none.
    if (tone == tones.end() || length == lengths.end() || format == formats.end()) return std::nullopt;
    // The stored ids are replaced by the value strings of the matching entries.
    return BookFullOptionModel{details.title,   details.subtitle, details.author, details.about,
                               length->value, tone->value,      format->value,  details.chapters};
}

void SearchViewModel::advanceRatingPromptCounter() {
    const auto remote = remoteConfigManager.ratingConfigValue();
    // Nothing changes while the remote counting switch is off, or once the popup has been shown.
    if (!remote.call_api.enable) return;
    auto state = userDefault.ratingConfig();
    if (state.didShow) return;
    // With a remote count of 3, the first three stored summaries raise count_create from 0 to 3,
    // and the fourth sets canShow. The count itself stops at 3.
    if (state.count_create == remote.call_api.count) state.canShow = true;
    else state.count_create += 1;
    // The whole record is written back, including the fields this rule did not touch.
    userDefault.setRatingConfig(state);
}

}  // namespace vireloom
