#include "SearchRequestFlow.h"

#include <algorithm>

#include "Network/ChatTransport.h"
#include "Network/TimeService.h"
#include "Platform/Clock.h"
#include "Platform/SharedSchedulers.h"
#include "Services/AnalyticService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "SearchViewModel.h"

namespace vireloom {

SearchRequestFlow::SearchRequestFlow(std::weak_ptr<SearchRequestDisplay> display)
    : viewModel(std::make_shared<SearchViewModel>()),
      userDefault(UserDefaultService::shared()),
      display_(std::move(display)) {}

void SearchRequestFlow::startSearchRequest() {
    timeGen = appClock().now();
    sentSearch_.reset();
    auto display = display_.lock();
    if (stateRequest == StateResquest::loadMore) {
        if (display) display->setLoadMoreLoading(true);
    } else if (stateRequest == StateResquest::searchBook) {
        if (display) display->setSearchLoading(true);
    }
    checkTokenThenRequest();
}

void SearchRequestFlow::checkTokenThenRequest() {
    auto weak = weakSelf();
    BaseViewModel::checkAccessToken(
        TimeService::shared().now(), viewModel, isTokenExpire,
        [weak](std::int64_t now) {
            if (auto self = weak.lock()) self->requestAccessToken(now);
        },
        [weak] {
            if (auto self = weak.lock()) self->dispatchPendingRequest();
        });
}

void SearchRequestFlow::requestAccessToken(std::int64_t now) {
    auto weak = weakSelf();
    BaseViewModel::requestAccessToken(now, viewModel, [weak](bool ok) {
        if (auto self = weak.lock()) self->retryPendingRequestAfterTokenRefresh(ok);
    });
}

void SearchRequestFlow::dispatchPendingRequest() { issue(false); }

void SearchRequestFlow::retryPendingRequestAfterTokenRefresh(bool ok) {
    if (ok) {
        issue(true);
        return;
    }
    BaseViewModel::logApiTime(timeGen);
    isTokenExpire = false;
    if (auto display = display_.lock()) display->showErrorPopup();
    endLoading(stateRequest);
}

void SearchRequestFlow::issue(bool reissue) {
    switch (stateRequest) {
    case StateResquest::loadMore:
        requestLoadMore();
        break;
    case StateResquest::searchBook:
        if (reissue && sentSearch_) requestSearchBook(sentSearch_->first, sentSearch_->second);
        else requestSearchBook(inputSearch, cateSearch);
        break;
    case StateResquest::loadSuggestBook:
        requestSuggestBooks(listBookInLibrary);
        break;
    }
}

void SearchRequestFlow::endLoading(StateResquest kind) {
    auto display = display_.lock();
    if (!display) return;
    if (kind == StateResquest::searchBook) display->setSearchLoading(false);
    else if (kind == StateResquest::loadMore) display->setLoadMoreLoading(false);
}

void SearchRequestFlow::loadMoreResults() {
    stateRequest = StateResquest::loadMore;
    startSearchRequest();
}

void SearchRequestFlow::requestLoadMore() {
    if (loadMoreCount.load() < 1) {
        endLoading(StateResquest::loadMore);
        return;
    }
    auto weak = weakSelf();
    viewModel->loadMoreBooks()
        .subscribeOn(sharedSchedulers().background)
        .observeOn(sharedSchedulers().main)
        .subscribe(
            [weak](const std::vector<BookSearchModel>&) {
                if (auto self = weak.lock()) self->handleLoadMoreSuccess();
            },
            [weak](const AppError& error) {
                if (auto self = weak.lock()) self->handleLoadMoreError(error);
            })
        .disposed(disposeBag_);
}

void SearchRequestFlow::handleLoadMoreSuccess() { endLoading(StateResquest::loadMore); }

void SearchRequestFlow::handleLoadMoreError(const AppError& error) {
    recordApiError(error);
    if (error.localizedDescription() == credentialsError && !isTokenExpire) {
        isTokenExpire = true;
        checkTokenThenRequest();
        return;
    }
    finishFailedRequest(StateResquest::loadMore, error);
}

void SearchRequestFlow::requestSearchBook(std::string text, std::string category) {
    if (isProcessing) return;
    isProcessing = true;
    viewModel->modelManager.searchResultPublisher.accept({});
    inputSearch.clear();
    cateSearch.clear();
    sentSearch_ = std::make_pair(text, category);
    auto weak = weakSelf();
    viewModel->searchBooks(text, category)
        .subscribeOn(sharedSchedulers().background)
        .observeOn(sharedSchedulers().main)
        .subscribe(
            [weak](const std::vector<BookSearchModel>&) {
                if (auto self = weak.lock()) self->handleSearchBookSuccess();
            },
            [weak](const AppError& error) {
                if (auto self = weak.lock()) self->handleSearchBookError(error);
            })
        .disposed(disposeBag_);
}

void SearchRequestFlow::handleSearchBookSuccess() {
    isProcessing = false;
    isTokenExpire = false;
    if (auto display = display_.lock()) display->setSearchLoading(false);
    AnalyticService::logEvent("api_success", {{"value", std::string("get_data")}});
    BaseViewModel::logApiTime(timeGen);
}

void SearchRequestFlow::handleSearchBookError(const AppError& error) {
    recordApiError(error);
    isProcessing = false;
    if (error.localizedDescription() == credentialsError && !isTokenExpire) {
        isTokenExpire = true;
        checkTokenThenRequest();
        return;
    }
    finishFailedRequest(StateResquest::searchBook, error);
}

void SearchRequestFlow::finishFailedRequest(StateResquest kind, const AppError& error) {
    if (kind == StateResquest::searchBook && requestCancelledByUser) {
        requestCancelledByUser = false;
    } else if (auto display = display_.lock()) {
        display->showErrorPopup();
    }
    isTokenExpire = false;
    endLoading(kind);
    BaseViewModel::logApiTime(timeGen);
    AnalyticService::logEvent("api_error", {{"value", std::string("get_data")},
                                            {"description", error.localizedDescription()},
                                            {"type", static_cast<long long>(error.code)}});
}

void SearchRequestFlow::handleLibraryChange(const LibrarySnapshot& library) {
    if (library.size() == numberOfBookInLibraty) return;
    numberOfBookInLibraty = library.size();
    const std::int64_t limit = viewModel->remoteConfigManager.limitConfigPublisher.value().updateSuggestionRequestCount;
    const std::int64_t counter = userDefault.updateSuggestionRequestCount();
    if (counter < limit) {
        userDefault.setUpdateSuggestionRequestCount(counter + 1);
        return;
    }
    if (library.empty()) return;
    listBookInLibrary.clear();
    const std::size_t n = std::min<std::size_t>(5, library.size());
    for (std::size_t i = 0; i < n; ++i) listBookInLibrary.push_back(library[i].title);
    stateRequest = StateResquest::loadSuggestBook;
    checkTokenThenRequest();
    userDefault.setUpdateSuggestionRequestCount(0);
}

void SearchRequestFlow::requestSuggestBooks(const std::vector<std::string>& titles) {
    auto weak = weakSelf();
    viewModel->fetchSuggestedBooks(titles)
        .subscribeOn(sharedSchedulers().background)
        .observeOn(sharedSchedulers().main)
        .subscribe([](const std::vector<BookSearchModel>&) {},
                   [weak](const AppError& error) {
                       if (auto self = weak.lock()) self->handleSuggestBooksError(error);
                   })
        .disposed(disposeBag_);
}

void SearchRequestFlow::handleSuggestBooksError(const AppError& error) {
    recordApiError(error);
    if (error.localizedDescription() == credentialsError && !isTokenExpire) {
        isTokenExpire = true;
        checkTokenThenRequest();
        return;
    }
    isTokenExpire = false;
}

void SearchRequestFlow::searchDefaultCategory() {
    const auto books = userDefault.suggestionBook();
    viewModel->modelManager.searchResultPublisher.accept(books);
    viewModel->seedSearchHistory(guideCategory, books);
    if (auto display = display_.lock()) display->setSearchLoading(false);
}

void SearchRequestFlow::cancelRunningSearch() {
    // Raises requestCancelledByUser before it cancels, so the request's error shows no popup.
    cancelCurrentChatRequest();
    viewModel->modelManager.searchResultPublisher.accept({});
}

}  // namespace vireloom
