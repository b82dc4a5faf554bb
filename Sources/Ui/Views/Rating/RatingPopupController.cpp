/*
 * Owns a screen's rating popup, created on first use, and decides when it appears. ratingPopup()
 * builds the popup once, stretched over the screen's view and hidden, and points the backdrop and
 * "No, thanks" at a hide and "OK, sure" at openStoreReview. scheduleRatingPopup checks the stored
 * rule, and 1.5 s later showRatingPopup raises the popup, shows it, animates the card and records
 * it as shown.
 */
#include "RatingPopupController.h"

#include <QWidget>

#include "Components/Others/RoundedView.h"
#include "Desktop/StoreReview.h"
#include "Framework/Anchors.h"
#include "Framework/AnimatedValue.h"
#include "Framework/ScaleEffect.h"
#include "Framework/ViewController.h"
#include "Rx/SharedSchedulers.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/RatingPromptRules.h"
#include "Views/Rating/RatingPopup.h"

namespace vireloom {

RatingPopupController::RatingPopupController(ViewController* screen) : screen_(screen) {}

RatingPopup* RatingPopupController::ratingPopup() {
    // ratingPopup_ is a QPointer. If the view deletes the popup, the pointer becomes null and the
    // next call builds a new, freshly wired one.
    if (!ratingPopup_) {
        QWidget* view = screen_->view();
        ratingPopup_ = new RatingPopup(view);
        Anchors(ratingPopup_).edges(view);
        ratingPopup_->hide();
        QPointer<RatingPopupController> self(this);
        // One lambda serves both close actions. It rechecks the controller and the popup, because
        // either may be gone when the tap arrives.
        auto hide = [self] {
            if (self && self->ratingPopup_) self->ratingPopup_->hide();
        };
        ratingPopup_->hideRatingAction = hide;
        ratingPopup_->nothanksAction = hide;
        ratingPopup_->ratingAction = [self] {
            if (self) self->openStoreReview();
        };
    }
    return ratingPopup_;
}

void RatingPopupController::scheduleRatingPopup(bool isCover) {
    // Calling ratingPopup() here also creates the popup on the first schedule, so it exists,
    // hidden, before the rule is even checked.
    ratingPopup()->hide();
    if (!RatingPromptRules::mayScheduleRatingPopup(UserDefaultService::shared().ratingConfig(), isCover)) return;
    std::shared_ptr<ViewController> holder = screen_->shared_from_this();
    QPointer<RatingPopupController> self(this);
    sharedSchedulers().main->scheduleAfter(1.5, [holder, self] {
        if (self) self->showRatingPopup();
        else RatingPromptRules::markRatingPopupShown(UserDefaultService::shared());
    });
}

void RatingPopupController::showRatingPopup() {
    RatingPopup* popup = ratingPopup();
    // Raising puts the popup above any sibling added to the view after it was created.
    popup->raise();
    popup->show();
    ScaleEffect::animateIn(popup->frameView(), 0.8, 0.6, AnimationCurve::spring);
    RatingPromptRules::markRatingPopupShown(UserDefaultService::shared());
}

void RatingPopupController::openStoreReview() {
    // The popup goes away whether or not the store opened: a missing store must not leave it stuck.
    if (const auto link = RatingPromptRules::writeReviewLink())
        StoreReview::openWriteReviewLink(QString::fromStdString(*link));
    QPointer<RatingPopupController> self(this);
    // The delayed hide is kept in no bag and rechecks the controller and the popup, since either
    // may be deleted within the 0.5 s.
    sharedSchedulers().main->scheduleAfter(0.5, [self] {
        if (self && self->ratingPopup_) self->ratingPopup_->hide();
    });
}

}  // namespace vireloom
