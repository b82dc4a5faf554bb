/*
 * Decides at Home's set-up whether to ask the store for a review, and asks after a short delay.
 * scheduleHomeReviewRequest checks RatingPromptRules against the shared settings store and the
 * remote rating config. When the rule allows it, a delayed task on the main scheduler, kept in the
 * caller's DisposeBag, calls requestStoreReview.
 */
#include "HomeReviewRequest.h"

#include <QWidget>
#include <memory>

#include "Desktop/StoreReview.h"
#include "Framework/ViewController.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/RatingPromptRules.h"

namespace vireloom {

void HomeReviewRequest::scheduleHomeReviewRequest(ViewController* home, DisposeBag& bag) {
    if (!home) return;
    if (!RatingPromptRules::claimHomeReviewRequest(UserDefaultService::shared(),
                                                   RemoteConfigManagerImpl::shared().ratingConfigValue()))
        return;
    // Holding Home weakly means the pending delay does not keep it alive; if Home is gone when the
    // delay fires, nothing is asked.
    std::weak_ptr<ViewController> weak = home->weak_from_this();
    sharedSchedulers()
        .main->scheduleAfter(0.7,
                             [weak] {
                                 if (auto screen = weak.lock()) requestStoreReview(screen.get());
                             })
        .disposed(bag);
}

void HomeReviewRequest::requestStoreReview(ViewController* home) {
    if (home) StoreReview::requestReview(home->window());
}

}  // namespace vireloom
