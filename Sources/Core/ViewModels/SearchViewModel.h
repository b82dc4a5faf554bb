#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BaseViewModel.h"
#include "Models/BookFullOptionModel.h"
#include "Models/BookLanguageModel.h"
#include "Models/BookSearchModel.h"
#include "Models/ChapterModel.h"
#include "Models/MainRequestModel.h"
#include "Network/ChatCancelToken.h"
#include "Rx/Observable.h"
#include "Services/SearchResultList.h"

namespace vireloom {

class LibraryViewModel;
class ModelManagerImpl;
class RemoteConfigManagerImpl;

// The conversation of the latest search, continued by load more. Main queue only.
extern std::vector<MessageModel> searchHistory;

// Every question the app puts to the language model: fills the remote prompt, sends it through the
// chat transport and publishes or stores the decoded reply. Each request is a stream that emits one
// result and completes, completes empty when its inputs are missing, or fails with the chat error.
// A stream holds the service weakly until it is subscribed; disposing it does not stop the request.
class SearchViewModel : public BaseViewModel, public std::enable_shared_from_this<SearchViewModel> {
public:
    static std::shared_ptr<SearchViewModel> shared();
    SearchViewModel();

    LibraryViewModel& libraryViewModel;
    RemoteConfigManagerImpl& remoteConfigManager;
    ModelManagerImpl& modelManager;

    // A cancelled `cancelToken` ends the request with the cancellation error, whenever it comes.
    // Each emits the page of books it received.
    Observable<SearchResultList> searchBooks(const std::string& text, const std::string& category,
                                             std::shared_ptr<ChatCancelToken> cancelToken = nullptr);
    // Continues the conversation; asked for while a seed's conversation is still being written, it waits
    // for it and continues the seeded one.
    Observable<SearchResultList> loadMoreBooks();
    // Emits the suggested books once they are stored and published.
    Observable<SearchResultList> fetchSuggestedBooks(const std::vector<std::string>& titles);
    // Sets the conversation to the category's search answered with `books`, so that load more continues
    // it. Main queue only. The books are written out on the background queue (behind what is queued
    // there; a load more waits until they are) and the conversation is set on main, unless a search's
    // reply has replaced the results since: a late seed never overwrites a later search.
    void seedSearchHistory(const std::string& category, SearchResultList books);
    Observable<BookLanguageModel> fetchBookDetail(const BookSearchModel& book);
    // Emits the empty text once the summary is stored in the library.
    Observable<std::string> summarizeChapter(const std::string& bookId, const std::string& chapterId);

    std::vector<ChapterModel> makeChapters(const std::vector<std::string>& titles) const;
    std::optional<BookFullOptionModel> makeBookFullOption(const BookLanguageModel& details) const;
    void advanceRatingPromptCounter();

    // Literal, ordered replacement of every occurrence of each placeholder.
    static std::string fillPlaceholders(std::string text, const std::vector<std::pair<std::string, std::string>>& values);

private:
    // Keeps the library view model that `libraryViewModel` refers to alive.
    std::shared_ptr<LibraryViewModel> libraryHold_;
    std::string loadMoreCountText() const;
    // The category search's two messages.
    std::vector<MessageModel> categoryMessages(const std::string& category) const;
    // Runs `work` now, or once the seeds still being written have set the conversation. Main queue only.
    void afterSeeds(std::function<void()> work);
    void seedWritten();
    int seedsWriting_ = 0;
    std::vector<std::function<void()>> waitingForSeeds_;
};

}  // namespace vireloom
