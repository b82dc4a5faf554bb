#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Services/LibrarySnapshot.h"
#include "Platform/AppError.h"
#include "Platform/Disposable.h"
#include "SearchRequestDisplay.h"
#include "StateResquest.h"

namespace vireloom {

class SearchViewModel;
class UserDefaultService;

// The search screen's request pipeline: start time, loading state, access-token check, the pending
// kind (search, load more, suggestions), one forced token refresh on "Could not validate
// credentials", the API events, the suggestion trigger on library changes, the guided replay and
// the user's cancel. Results reach the screen only through the state store's relays.
// Main queue only; handlers hold the flow weakly.
class SearchRequestFlow : public std::enable_shared_from_this<SearchRequestFlow> {
public:
    explicit SearchRequestFlow(std::weak_ptr<SearchRequestDisplay> display);

    std::shared_ptr<SearchViewModel> viewModel;
    UserDefaultService& userDefault;
    bool isProcessing = false;
    bool isTokenExpire = false;
    double timeGen = 0;
    StateResquest stateRequest = StateResquest::searchBook;
    std::string inputSearch;
    std::string cateSearch;
    std::size_t numberOfBookInLibraty = 0;
    std::vector<std::string> listBookInLibrary;

    void startSearchRequest();
    void checkTokenThenRequest();
    void requestAccessToken(std::int64_t now);
    void dispatchPendingRequest();
    void retryPendingRequestAfterTokenRefresh(bool ok);
    void loadMoreResults();
    void handleLibraryChange(const LibrarySnapshot& library);
    // The guided tour's replay of the stored suggestions: no request, no token check.
    void searchDefaultCategory();
    // Cancels the running chat request and empties the results (the screen hides its popup and
    // leaves).
    void cancelRunningSearch();

    void requestLoadMore();
    void requestSearchBook(std::string text, std::string category);
    void requestSuggestBooks(const std::vector<std::string>& titles);

    static constexpr const char* credentialsError = "Could not validate credentials";
    static constexpr const char* guideCategory = "Personal Development";

private:
    std::weak_ptr<SearchRequestFlow> weakSelf() { return weak_from_this(); }
    void issue(bool reissue);
    void endLoading(StateResquest kind);
    void handleSearchBookSuccess();
    void handleSearchBookError(const AppError& error);
    void handleLoadMoreSuccess();
    void handleLoadMoreError(const AppError& error);
    void handleSuggestBooksError(const AppError& error);
    // Popup (unless a cancelled search), token flag, loading end and the API events of a failure.
    void finishFailedRequest(StateResquest kind, const AppError& error);

    std::weak_ptr<SearchRequestDisplay> display_;
    // The text and category of the search last sent, re-sent after a forced token refresh.
    std::optional<std::pair<std::string, std::string>> sentSearch_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
