#pragma once
#include <QColor>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Models/OnboardingVersion.h"

class QLabel;

namespace vireloom {

class ImageView;
class MainButton;
class OnboardingViewModel;

// What the two onboarding designs share: the design's pages from the bundle, the page picture, a
// bottom panel with the page's title and subtitle and one button that moves on, and on the last
// page ends onboarding through goHome(true).
class OnboardingBaseViewController : public BaseViewController {
    Q_OBJECT
public:
    struct Design {
        QString version;        // the entry of the bundled onboarding pages
        QColor titleColor;
        QColor highlightColor;
        double panelHeight;     // design points, already scaled where the design scales it
    };

    explicit OnboardingBaseViewController(Design design);

    const std::vector<OnboardingItem>& obData() const { return obData_; }
    // 1-based; runs 1 to 4 and never goes back.
    int currentPage() const { return currentPage_; }
    QLabel* mainTitleLabel() const;
    QLabel* mainSubtitleLabel() const;
    MainButton* continueButton() const;

    // One Continue tap: the next page, or Home after the last one. Missing pages end onboarding at
    // once, so nobody is kept on a page that cannot go on.
    void handleOnboardingContinue();

    static constexpr int pageCount = 4;

protected:
    void setupViews() override;
    void setupRx() override;

private:
    void showPage(int position);

    Design design_;
    std::shared_ptr<OnboardingViewModel> viewModel_;
    std::vector<OnboardingItem> obData_;
    int currentPage_ = 1;
    QPointer<ImageView> pageImageView_;
    QPointer<QWidget> frameBottomView_;
    QPointer<QLabel> mainTitleLabel_;
    QPointer<QLabel> mainSubtitleLabel_;
    QPointer<MainButton> continueButton_;
};

}  // namespace vireloom
