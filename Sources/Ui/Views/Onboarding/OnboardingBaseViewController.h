#pragma once
#include <QColor>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/OnboardingVersion.h"

class QLabel;

namespace vireloom {

class CollectionView;
class FlowLayout;
class MainButton;
class ShrinkingTitleLabel;
class OnboardingGradientView;
class OnboardingViewModel;
class PageControl;

// What the two onboarding designs share: four full-screen pages that only the Continue button
// moves through (the user cannot swipe), a fixed bottom panel with the page's headline, subtitle
// and a four-dot page control, and on the last page "Start Explore", which ends onboarding in Home.
class OnboardingBaseViewController : public BaseViewController,
                                     public CollectionViewDataSource,
                                     public CollectionViewDelegate {
    Q_OBJECT
public:
    struct Design {
        QString version;        // the entry of the bundled onboarding pages
        QColor titleColor;
        QColor highlightColor;
        double panelHeight;     // design points, already scaled where the design scales it
        double gradientHeight;
    };

    explicit OnboardingBaseViewController(Design design);
    ~OnboardingBaseViewController() override;

    const std::vector<OnboardingItem>& obData() const { return obData_; }
    // 1-based; runs 1 to 4 and never goes back.
    int currentPage() const { return currentPage_; }
    CollectionView* obCollectionView() const;
    QWidget* frameBottomView() const;
    QLabel* mainTitleLabel() const;
    QLabel* mainSubtitleLabel() const;
    PageControl* pageControl() const;
    OnboardingGradientView* gradientView() const;
    MainButton* continueButton() const;

    // One Continue tap: the next page, or Home after the last one. Missing pages end onboarding at
    // once, so nobody is kept on a page that cannot go on.
    void handleOnboardingContinue();
    // The headline and subtitle of the page at `position` (0-based), the highlight applied.
    void showOnboardingPageTexts(int position);
    // Colours the first occurrence (case-sensitive) of `piece` in the label's text.
    static void highlightTitleRange(QLabel* label, const QString& piece, const QColor& color);

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;

    static constexpr int pageCount = 4;

protected:
    void setupViews() override;
    void setupRx() override;
    // The pages follow the screen's size.
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    // The panel below the pictures' room, which takes what the window leaves above the panel but no
    // less than kLeastPictureRoom (nor more than the window): the page scrolls where that is more.
    double shortestWindowHeight() const override;
    // Two thirds of the pictures' room on the shortest phone the design is made for (717 - 345).
    static constexpr double kLeastPictureRoom = 248;
    // Each design registers its page cells and supplies the cell of a position.
    virtual void registerPageCells(CollectionView& view);
    virtual CollectionViewCell* pageCell(CollectionView& view, int index);
    // A picture page showing the page's picture.
    CollectionViewCell* pictureCell(CollectionView& view, int index);

    static const QString mainCellIdentifier;

private:
    void styleContinueButton(const QString& title);

    Design design_;
    std::shared_ptr<OnboardingViewModel> viewModel_;
    std::vector<OnboardingItem> obData_;
    int currentPage_ = 1;
    std::shared_ptr<FlowLayout> pageLayout_;
    QPointer<CollectionView> obCollectionView_;
    QPointer<QWidget> frameBottomView_;
    QPointer<ShrinkingTitleLabel> mainTitleLabel_;
    QPointer<QLabel> mainSubtitleLabel_;
    QPointer<QWidget> pageControlView_;
    QPointer<PageControl> pageControl_;
    QPointer<OnboardingGradientView> gradientView_;
    QPointer<MainButton> continueButton_;
};

}  // namespace vireloom
