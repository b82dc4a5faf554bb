#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QLabel;
class QPushButton;

namespace vireloom {

class ImageView;
class MainButton;
class RoundedView;
class SymbolButton;

// The custom rating card over a dimmed backdrop: "Help Us Grow", the stars, a line asking for a
// review, "OK, sure" and "No, thanks". Its owner sets the three actions and shows or hides it.
class RatingPopup : public QWidget {
    Q_OBJECT
public:
    explicit RatingPopup(QWidget* parent = nullptr);

    SymbolButton* opacityButton() const { return opacityButton_; }
    RoundedView* frameView() const { return frameView_; }
    ImageView* iconImageView() const { return iconImageView_; }
    QLabel* thankLabel() const { return thankLabel_; }
    QLabel* desLabel() const { return desLabel_; }
    MainButton* confirmButton() const { return confirmButton_; }
    QPushButton* nothanksButton() const { return nothanksButton_; }

    // Each runs on a tap (300 ms throttle, latest wins, on the main scheduler).
    std::function<void()> hideRatingAction;  // backdrop
    std::function<void()> ratingAction;      // "OK, sure"
    std::function<void()> nothanksAction;    // "No, thanks"

private:
    void setupRatingViews();
    void layoutRatingViews();
    void bindRatingButtons();

    SymbolButton* opacityButton_;
    RoundedView* frameView_;
    ImageView* iconImageView_;
    QLabel* thankLabel_;
    QLabel* desLabel_;
    MainButton* confirmButton_;
    QPushButton* nothanksButton_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
