#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AccessTokenRenewal.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Network/ChatCancelToken.h"
#include "Platform/AppError.h"
#include "Rx/Disposable.h"
#include "SearchRequestDisplay.h"
#include "Services/LibrarySnapshot.h"
#include "Services/SearchResultList.h"
#include "StateResquest.h"

namespace vireloom {

class SearchViewModel;
class UserDefaultService;

// The search screen's request pipeline: start time, loading state, the API events, the suggestion
// trigger on library changes, the guided replay and the user's cancel. Each kind of request
// (search, load more, suggestions) has its own access-token renewal, so a refused token repeats
// every request that was refused and a suggestion refresh never takes the place of the user's
// search. Results reach the screen only through the state store's relays.
// Main queue only; handlers hold the flow weakly.
class SearchRequestFlow : public std::enable_shared_from_this<SearchRequestFlow> {
public:
    explicit SearchRequestFlow(std::weak_ptr<SearchRequestDisplay> display);

    std::shared_ptr<SearchViewModel> viewModel;
    UserDefaultService& userDefault;
    bool isProcessing = false;
    double timeGen = 0;
    // The kind startSearchRequest sends (search or load more), set by the screen.
    StateResquest stateRequest = StateResquest::searchBook;
    std::string inputSearch;
    std::string cateSearch;
    std::size_t numberOfBookInLibraty = 0;
    std::vector<std::string> listBookInLibrary;

    // Some request waits on a renewed token after the backend refused the stored one.
    bool isTokenExpire() const;

    void startSearchRequest();
    // The search field's search: nothing at all while a search is processing (false); otherwise
    // true, and a non-empty text is sent as the search.
    bool searchByText(const std::string& text);
    void loadMoreResults();
    void handleLibraryChange(const LibrarySnapshot& library);
    // The guided tour's replay of the stored suggestions: no request, no token check. It shows the list
    // the state store shares; while that is not published yet, the stored list is read on the background
    // queue and shown unless a search or a cancel came meanwhile.
    void searchDefaultCategory();
    // Cancels the running search and empties the results (the screen hides its popup and leaves).
    // The search never delivers afterwards, wherever it was on its way.
    void cancelRunningSearch();

    void requestLoadMore();
    void requestSearchBook(std::string text, std::string category);
    void requestSuggestBooks(const std::vector<std::string>& titles);

    static constexpr const char* guideCategory = "Personal Development";

private:
    std::weak_ptr<SearchRequestFlow> weakSelf() { return weak_from_this(); }
    AccessTokenRenewal& renewal(StateResquest kind);
    void send(StateResquest kind);
    void tokenFailed(StateResquest kind);
    void endLoading(StateResquest kind);
    void handleSearchBookSuccess(const std::shared_ptr<ChatCancelToken>& token);
    void handleSearchBookError(const AppError& error, const std::shared_ptr<ChatCancelToken>& token);
    void handleLoadMoreSuccess();
    void handleLoadMoreError(const AppError& error);
    void handleSuggestBooksError(const AppError& error);
    // Popup (unless a cancelled search), loading end and the API events of a failure.
    void finishFailedRequest(StateResquest kind, const AppError& error, bool cancelled = false);
    void showDefaultCategory(const SearchResultList& books);

    std::weak_ptr<SearchRequestDisplay> display_;
    std::array<std::shared_ptr<AccessTokenRenewal>, 3> renewals_;
    // The text and category of the search last sent, re-sent after a forced token refresh.
    std::optional<std::pair<std::string, std::string>> sentSearch_;
    // The user's search on its way (token check included), until it ends or is cancelled.
    std::shared_ptr<ChatCancelToken> searchCancel_;
    // Raised by each search, cancel and replay: a replay still reading the store shows nothing once it moved.
    std::uint64_t resultsTurn_ = 0;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
