/*
 * Builds the app icon chooser: a grid of 104×104 LogoCell previews between the header and a
 * "Select" button. The first time the screen appears, it selects the cell of the icon stored in
 * UserDefaultService. Tapping a cell only records the choice in iconPicked_. "Select" saves it and
 * switches the platform's alternate icon. The grid draws appIconShowList, and selection reads
 * appIconUseList at the same index.
 */
#include "LogoViewController.h"

#include <QPointer>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/MainButton.h"
#include "Desktop/AppIcons.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/TapStream.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/LogoViewModel.h"
#include "Views/Settings/LogoCell.h"

namespace vireloom {

LogoViewController::LogoViewController()
    : viewModel(std::make_shared<LogoViewModel>()), userDefault(UserDefaultService::shared()) {
    setShowsInterstitialOnAppear(true);
}

void LogoViewController::setupViews() {
    BaseViewController::setupViews();
    screenHeader()->setupHeader("App Icon", true, false);
    placeScreenHeader();

    QWidget* root = view();
    auto layout = std::make_shared<FlowLayout>();
    layout->setMinimumLineSpacing(scaled(20));
    layout->setMinimumInteritemSpacing(scaled(20));
    layout->setItemSize({scaled(104), scaled(104)});
    logoCollectionView_ = new CollectionView(layout, root);
    logoCollectionView_->registerCell<LogoCell>("LogoCell");
    logoCollectionView_->setDataSource(this);
    logoCollectionView_->setDelegate(this);
    logoCollectionView_->setContentInset(QMarginsF(0, scaled(20), 0, scaled(20)));

    applyButton_ = new MainButton(root);
    applyButton_->setIconWithText("Select", colorOffWhite(), AppImage::named("ic_select"), colorInk());
    setCornerRadius(applyButton_, 30);

    Anchors(applyButton_).size(250, 60);
    Anchors(applyButton_).centerX(centerXOf(root));
    Anchors(applyButton_).bottom(bottomOf(root), -scaled(30));
    Anchors(logoCollectionView_).horizontalEdges(root, scaled(20));
    Anchors(logoCollectionView_).top(bottomOf(screenHeader()));
    // The grid fills the space between the header and scaled(13) above the button.
    Anchors(logoCollectionView_).bottom(topOf(applyButton_), -scaled(13));
}

void LogoViewController::setupRx() {
    BaseViewController::setupRx();
    bindHeaderButtons();
    // The QPointer goes null if the screen is destroyed, so a late tap skips applyAppIcon.
    QPointer<LogoViewController> self(this);
    tapStream(applyButton_)
        .subscribe([self](const Unit&) {
            if (self) self->applyAppIcon();
        })
        .disposed(disposeBag_);
}

void LogoViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);  // also asks for the interstitial
    preselectStoredIcon();
}

void LogoViewController::preselectStoredIcon() {
    // Runs only on the first appearance, so coming back to the screen keeps the user's current
    // pick.
    if (!isFisrtLoad_) return;
    isFisrtLoad_ = false;
    const QString stored = QString::fromStdString(userDefault.logoApp());
    // If the stored name is not in the list, it falls back to position 0, the first icon.
    int position = 0;
    for (std::size_t i = 0; i < appIconUseList.size(); ++i) {
        if (appIconUseList[i] == stored) {
            position = static_cast<int>(i);
            break;
        }
    }
    logoCollectionView_->selectItem(position, false, ScrollPosition::centeredHorizontally);
    iconPicked_ = appIconUseList[static_cast<std::size_t>(position)];
}

void LogoViewController::applyAppIcon() {
    // Without alternate icon support nothing is saved either.
    if (!AppIcons::supportsAlternateIcons()) return;
    userDefault.setLogoApp(iconPicked_.toStdString());
    // The first entry counts as the default icon, which is restored by clearing the alternate
    // name.
    if (iconPicked_ == appIconUseList.front()) {
        AppIcons::setAlternateIconName(std::nullopt);
        return;
    }
    AppIcons::setAlternateIconName(QString::fromStdString(userDefault.logoApp()));
}

int LogoViewController::numberOfItems(CollectionView&) { return static_cast<int>(appIconShowList.size()); }

CollectionViewCell* LogoViewController::cellForItem(CollectionView& view, int index) {
    auto* cell = view.dequeueReusableCell<LogoCell>("LogoCell", index);
    // at() throws for an index outside appIconShowList.
    cell->iconApp()->setImageNamed(appIconShowList.at(static_cast<std::size_t>(index)));
    return cell;
}

void LogoViewController::didSelectItem(CollectionView&, int index) {
    // An index outside appIconUseList leaves the previous pick in place.
    if (index < 0 || static_cast<std::size_t>(index) >= appIconUseList.size()) return;
    iconPicked_ = appIconUseList[static_cast<std::size_t>(index)];
}

}  // namespace vireloom
