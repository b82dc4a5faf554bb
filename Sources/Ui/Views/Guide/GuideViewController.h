#pragma once
#include <QPointer>

#include "Bases/BaseViewController.h"

class QLabel;
class QScrollArea;

namespace vireloom {

class GuideCollectionView;
class GuideView;

// The static how-to page: seven illustrated step cards in one vertically scrolling column under a
// header whose close button dismisses the screen.
class GuideViewController : public BaseViewController {
    Q_OBJECT
public:
    GuideViewController() = default;

    QScrollArea* scrollView() const;
    QWidget* contentView() const;
    QLabel* titleLabel() const;
    GuideView* openSearchView() const { return steps_[0]; }
    GuideView* chooseTopicView() const { return steps_[1]; }
    GuideView* selectBookView() const { return steps_[2]; }
    GuideView* chooseSumOptionView() const { return steps_[3]; }
    GuideView* generateSumView() const { return steps_[4]; }
    GuideView* chooseHowToRead() const { return steps_[5]; }
    GuideCollectionView* resultView() const { return resultView_; }

protected:
    // Fits any window height: its page scrolls.
    double shortestWindowHeight() const override { return 0; }
    void setupViews() override;
    void setupRx() override;

private:
    QPointer<QScrollArea> scrollView_;
    QPointer<QWidget> contentView_;
    QPointer<QLabel> titleLabel_;
    GuideView* steps_[6] = {};
    GuideCollectionView* resultView_ = nullptr;
};

}  // namespace vireloom
