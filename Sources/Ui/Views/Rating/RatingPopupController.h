#pragma once
#include <QObject>
#include <QPointer>
#include <memory>

#include "Rx/Disposable.h"

class QWidget;

namespace vireloom {

class RatingPopup;
class ViewController;

// The detail screen's side of the rating prompts: one rating popup over the screen's whole view,
// the popup rule, the show step and the "OK, sure" action. The detail screen keeps one of these
// and calls it from its refresh step.
class RatingPopupController : public QObject {
    Q_OBJECT
public:
    // The popup is made on first use over `screen`'s view (all four edges), hidden.
    explicit RatingPopupController(ViewController* screen);

    RatingPopup* ratingPopup();
    // Hides the popup, then, when the stored state allows it and the screen is not an overview or
    // mini-player opening (`isCover`), shows it 1.5 s later. The delayed step keeps the screen
    // alive, so closing the screen meanwhile still marks the popup as shown.
    void scheduleRatingPopup(bool isCover);
    // Unhides the popup, springs its card in and records it as shown.
    void showRatingPopup();
    // Opens the write-review page; when that worked, hides the popup 0.5 s later.
    void openStoreReview();

private:
    ViewController* screen_;
    QPointer<RatingPopup> ratingPopup_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
