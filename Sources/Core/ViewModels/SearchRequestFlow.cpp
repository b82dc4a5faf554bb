/*
 * Drives the search screen's requests. Each kind goes through its own lazily made
 * AccessTokenRenewal, which calls back into send when the request may go out, or into tokenFailed
 * when it may not. send reaches the SearchViewModel calls, which run on the background scheduler
 * and come back on main to the success and error handlers. These handlers finish the renewal, end
 * the display's loading state and log the API events. isProcessing, sentSearch_, searchCancel_ and
 * resultsTurn_ tie a search, its re-sends, its cancel and the guided replay together.
 */
#include "SearchRequestFlow.h"

#include <algorithm>

#include "Network/ChatTransport.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "SearchViewModel.h"
#include "Services/AnalyticService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

SearchRequestFlow::SearchRequestFlow(std::weak_ptr<SearchRequestDisplay> display)
    : viewModel(std::make_shared<SearchViewModel>()),
      userDefault(UserDefaultService::shared()),
      display_(std::move(display)) {}

bool SearchRequestFlow::isTokenExpire() const {
    for (const auto& renewal : renewals_)
        if (renewal && renewal->isRenewing()) return true;
    return false;
}

AccessTokenRenewal& SearchRequestFlow::renewal(StateResquest kind) {
    // The enum value indexes the three slots, and at() throws for a value outside them.
    auto& slot = renewals_.at(static_cast<std::size_t>(kind));
    if (!slot) {
        auto weak = weakSelf();
        // The callbacks hold the flow weakly, so a renewal kept alive elsewhere never keeps the
        // flow alive. If the flow is not owned by a shared_ptr, weak_from_this is empty and the
        // callbacks do nothing.
        slot = AccessTokenRenewal::make(
            viewModel,
            [weak, kind] {
                if (auto self = weak.lock()) self->send(kind);
            },
            [weak, kind] {
                if (auto self = weak.lock()) self->tokenFailed(kind);
            });
    }
    return *slot;
}

void SearchRequestFlow::startSearchRequest() {
    timeGen = appClock().now();
    const StateResquest kind = stateRequest;
    auto display = display_.lock();
    if (kind == StateResquest::loadMore) {
        if (display) display->setLoadMoreLoading(true);
    } else if (kind == StateResquest::searchBook) {
        if (display) display->setSearchLoading(true);
        // A new search drops the pair kept for re-sending, so send takes inputSearch and
        // cateSearch instead.
        sentSearch_.reset();
        if (!isProcessing) searchCancel_ = std::make_shared<ChatCancelToken>();
    }
    renewal(kind).start();
}

bool SearchRequestFlow::searchByText(const std::string& text) {
    if (isProcessing) return false;
    // An empty text is accepted, but it sends nothing and shows no loading.
    if (text.empty()) return true;
    stateRequest = StateResquest::searchBook;
    inputSearch = text;
    startSearchRequest();
    return true;
}

void SearchRequestFlow::send(StateResquest kind) {
    switch (kind) {
    case StateResquest::loadMore:
        requestLoadMore();
        break;
    case StateResquest::searchBook:
        // Cancelled while its token was on the way.
        if (searchCancel_ && searchCancel_->isCancelled()) {
            renewal(kind).finished();
            endLoading(kind);
            return;
        }
        // By the time of a re-send, the first send has already cleared inputSearch and cateSearch,
        // so the kept pair is what goes out again.
        if (sentSearch_) requestSearchBook(sentSearch_->first, sentSearch_->second);
        else requestSearchBook(inputSearch, cateSearch);
        break;
    case StateResquest::loadSuggestBook:
        requestSuggestBooks(listBookInLibrary);
        break;
    }
}

void SearchRequestFlow::tokenFailed(StateResquest kind) {
    BaseViewModel::logApiTime(timeGen);
    // Only a search can be cancelled, and a cancelled one ends without the popup.
    const bool cancelled = kind == StateResquest::searchBook && searchCancel_ && searchCancel_->isCancelled();
    if (auto display = display_.lock(); display && !cancelled) display->showErrorPopup();
    endLoading(kind);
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
    // With loadMoreCount below one, no request goes out and the footer spinner just stops.
    if (loadMoreCount.load() < 1) {
        endLoading(StateResquest::loadMore);
        return;
    }
    auto weak = weakSelf();
    // The work runs on the background scheduler and the handlers run on main. The subscription is
    // kept in the flow's bag and ends with the flow.
    viewModel->loadMoreBooks()
        .subscribeOn(sharedSchedulers().background)
        .observeOn(sharedSchedulers().main)
        .subscribe(
            [weak](const SearchResultList&) {
                if (auto self = weak.lock()) self->handleLoadMoreSuccess();
            },
            [weak](const AppError& error) {
                if (auto self = weak.lock()) self->handleLoadMoreError(error);
            })
        .disposed(disposeBag_);
}

void SearchRequestFlow::handleLoadMoreSuccess() {
    renewal(StateResquest::loadMore).finished();
    endLoading(StateResquest::loadMore);
}

void SearchRequestFlow::handleLoadMoreError(const AppError& error) {
    recordApiError(error);
    // A true answer from renewAfter leaves the error to the renewal, so there is no popup and the
    // spinner keeps running.
    if (renewal(StateResquest::loadMore).renewAfter(error)) return;
    finishFailedRequest(StateResquest::loadMore, error);
}

void SearchRequestFlow::requestSearchBook(std::string text, std::string category) {
    if (isProcessing) return;
    isProcessing = true;
    // Raising the turn makes a guided replay that is still reading the store show nothing.
    ++resultsTurn_;
    viewModel->modelManager.searchResultPublisher.accept({});
    inputSearch.clear();
    cateSearch.clear();
    sentSearch_ = std::make_pair(text, category);
    // A cancelled token is never reused, because its handlers would otherwise treat the new search
    // as cancelled.
    if (!searchCancel_ || searchCancel_->isCancelled()) searchCancel_ = std::make_shared<ChatCancelToken>();
    auto weak = weakSelf();
    viewModel->searchBooks(text, category, searchCancel_)
        .subscribeOn(sharedSchedulers().background)
        .observeOn(sharedSchedulers().main)
        .subscribe(
            [weak, token = searchCancel_](const SearchResultList&) {
                if (auto self = weak.lock()) self->handleSearchBookSuccess(token);
            },
            [weak, token = searchCancel_](const AppError& error) {
                if (auto self = weak.lock()) self->handleSearchBookError(error, token);
            })
        .disposed(disposeBag_);
}

void SearchRequestFlow::handleSearchBookSuccess(const std::shared_ptr<ChatCancelToken>&) {
    isProcessing = false;
    renewal(StateResquest::searchBook).finished();
    if (auto display = display_.lock()) display->setSearchLoading(false);
    AnalyticService::logEvent("api_success", {{"value", std::string("get_data")}});
    BaseViewModel::logApiTime(timeGen);
}

void SearchRequestFlow::handleSearchBookError(const AppError& error, const std::shared_ptr<ChatCancelToken>& token) {
    recordApiError(error);
    // isProcessing is cleared before renewAfter because a re-send through send calls
    // requestSearchBook, which returns at once while the flag is set.
    isProcessing = false;
    const bool cancelled = token && token->isCancelled();
    // A cancelled search skips the renewal and ends quietly.
    if (!cancelled && renewal(StateResquest::searchBook).renewAfter(error)) return;
    renewal(StateResquest::searchBook).finished();
    finishFailedRequest(StateResquest::searchBook, error, cancelled);
}

void SearchRequestFlow::finishFailedRequest(StateResquest kind, const AppError& error, bool cancelled) {
    if (auto display = display_.lock(); display && !cancelled) display->showErrorPopup();
    endLoading(kind);
    BaseViewModel::logApiTime(timeGen);
    AnalyticService::logEvent("api_error", {{"value", std::string("get_data")},
                                            {"description", error.localizedDescription()},
                                            {"type", static_cast<long long>(error.code)}});
}

void SearchRequestFlow::handleLibraryChange(const LibrarySnapshot& library) {
    // Only a change in the number of books counts, so a new snapshot of the same size does
    // nothing.
    if (library.size() == numberOfBookInLibraty) return;
    numberOfBookInLibraty = library.size();
    const std::int64_t limit = viewModel->remoteConfigManager.limitConfigPublisher.value().updateSuggestionRequestCount;
    const std::int64_t counter = userDefault.updateSuggestionRequestCount();
    // With a limit of 2, the counter goes from 0 to 1, then from 1 to 2, and the third change
    // sends a request and resets the counter to 0.
    if (counter < limit) {
        userDefault.setUpdateSuggestionRequestCount(counter + 1);
        return;
    }
    // An empty library sends nothing and leaves the counter at its limit, so the next change to a
    // non-empty library sends at once.
    if (library.empty()) return;
    listBookInLibrary.clear();
    const std::size_t n = std::min<std::size_t>(5, library.size());
    for (std::size_t i = 0; i < n; ++i) listBookInLibrary.push_back(library[i].title);
    renewal(StateResquest::loadSuggestBook).start();
    userDefault.setUpdateSuggestionRequestCount(0);
}

void SearchRequestFlow::requestSuggestBooks(const std::vector<std::string>& titles) {
    auto weak = weakSelf();
    viewModel->fetchSuggestedBooks(titles)
        .subscribeOn(sharedSchedulers().background)
        .observeOn(sharedSchedulers().main)
        .subscribe(
                   [weak](const SearchResultList&) {
                       // Success only closes the renewal, because the view model has already
                       // stored and published the list.
                       if (auto self = weak.lock()) self->renewal(StateResquest::loadSuggestBook).finished();
                   },
                   [weak](const AppError& error) {
                       if (auto self = weak.lock()) self->handleSuggestBooksError(error);
                   })
        .disposed(disposeBag_);
}

void SearchRequestFlow::handleSuggestBooksError(const AppError& error) {
    recordApiError(error);
    // Suggestion failures show no popup and touch no loading state, so renewAfter's answer is not
    // needed.
    renewal(StateResquest::loadSuggestBook).renewAfter(error);
}

void SearchRequestFlow::searchDefaultCategory() {
    // The turn is taken before reading, so a search or cancel that raises it afterwards makes a
    // late read show nothing.
    const auto turn = ++resultsTurn_;
    if (auto shared = viewModel->modelManager.suggestionBookPublisher.value(); !shared.empty())
        return showDefaultCategory(shared);
    // Not published yet (still being read, or the remote configuration has not come): read on the
    // background queue, behind a read already queued there.
    auto weak = weakSelf();
    sharedSchedulers().background->schedule([weak, turn, settings = &userDefault] {
        // The stored list is read on the background queue while this main-queue closure is being
        // built; only showing the list happens on main.
        sharedSchedulers().main->schedule([weak, turn, books = SearchResultList(settings->suggestionBook())] {
            auto self = weak.lock();
            if (self && self->resultsTurn_ == turn) self->showDefaultCategory(books);
        });
    });
}

void SearchRequestFlow::showDefaultCategory(const SearchResultList& books) {
    viewModel->modelManager.searchResultPublisher.accept(books);
    // Seeding the history with the guide category lets a later load more continue from these
    // books.
    viewModel->seedSearchHistory(guideCategory, books);
    if (auto display = display_.lock()) display->setSearchLoading(false);
}

void SearchRequestFlow::cancelRunningSearch() {
    // Raising the turn drops a guided replay that is still reading.
    ++resultsTurn_;
    // The search's own token: its reply or error, whenever it comes, ends the search quietly.
    if (searchCancel_) searchCancel_->cancel();
    viewModel->modelManager.searchResultPublisher.accept({});
}

}  // namespace vireloom
