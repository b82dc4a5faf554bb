/*
 * Declares the icon chooser screen, which is the data source and the delegate of its own
 * collection view. numberOfItems and cellForItem draw the previews, didSelectItem receives taps on
 * them, and applyAppIcon acts on the current choice. The two three-entry name lists share one
 * order, so the index of a tapped preview picks the matching entry in each; adding an icon means
 * adding to both lists at the same place.
 */
#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"

namespace vireloom {

class CollectionView;
class LogoViewModel;
class MainButton;
class UserDefaultService;

// The app-icon chooser: three previews, a tap marks one, "Select" stores it as logoApp and asks
// for that icon.
class LogoViewController : public BaseViewController, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    LogoViewController();

    CollectionView* logoCollectionView() const { return logoCollectionView_; }
    MainButton* applyButton() const { return applyButton_; }
    QString iconPicked() const { return iconPicked_; }

    const std::vector<QString> appIconUseList{"AppIcon_1", "AppIcon_2", "AppIcon_3"};
    const std::vector<QString> appIconShowList{"app_icon_1", "app_icon_2", "app_icon_3"};

    void preselectStoredIcon();
    void applyAppIcon();

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

protected:
    // Fits any window height: its pictures scroll.
    double shortestWindowHeight() const override { return 0; }
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;

private:
    CollectionView* logoCollectionView_ = nullptr;
    MainButton* applyButton_ = nullptr;
    std::shared_ptr<LogoViewModel> viewModel;
    // A reference member, so the constructor must bind it and the screen cannot be copy-assigned.
    UserDefaultService& userDefault;
    bool isFisrtLoad_ = true;
    QString iconPicked_;
};

}  // namespace vireloom
