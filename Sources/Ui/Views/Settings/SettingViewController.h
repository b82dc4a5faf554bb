#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Models/SettingModel.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vireloom {

class AppView;
class ImageView;
class ScreenHeader;
class SettingViewModel;
class StoreProductSheet;

// The settings page: the app-icon row, the maker's other apps and the "About" rows (both lists
// from the bundle), and a footer with the maker's logo and the version.
class SettingViewController : public BaseViewController {
    Q_OBJECT
public:
    SettingViewController();

    ScreenHeader* headerView() { return screenHeader(); }
    QScrollArea* scrollView() const { return scrollView_; }
    QWidget* contentView() const { return contentView_; }
    AppView* appView() const { return appView_; }
    QWidget* appStackView() const { return appStackView_; }
    QWidget* aboutStackView() const { return aboutStackView_; }
    QLabel* versionLabel() const { return versionLabel_; }
    ImageView* logoMorvaneImage() const { return logoMorvaneImage_; }
    std::shared_ptr<StoreProductSheet> storeProductViewController() const { return storeProductViewController_; }

    using RowBuilder = std::function<void(const std::vector<SettingModel>& rows, SettingViewController& screen)>;
    // Reads the bundle's "<name>.json" rows and hands them to the builder (nothing when unreadable).
    void loadSettingRows(const std::string& name, const RowBuilder& builder);
    void handleAboutRow(int index);
    void showOtherApp(const QString& itemIdentifier);
    void openStoreProduct(const QString& itemIdentifier);
    void shareStoreLink(const QUrl& link);

protected:
    // Fits any window height: its page scrolls.
    double shortestWindowHeight() const override { return 0; }
    void setupViews() override;
    void setupRx() override;
    void viewWillAppear(bool animated) override;

private:
    void buildOtherAppRows(const std::vector<SettingModel>& rows);
    void buildAboutRows(const std::vector<SettingModel>& rows);
    void hideMiniPlayer();
    void openLogoScreen();

    QScrollArea* scrollView_ = nullptr;
    QWidget* contentView_ = nullptr;
    AppView* appView_ = nullptr;
    QWidget* appStackView_ = nullptr;
    QWidget* aboutStackView_ = nullptr;
    QVBoxLayout* appStack_ = nullptr;
    QVBoxLayout* aboutStack_ = nullptr;
    QWidget* infoFrameView_ = nullptr;
    ImageView* logoMorvaneImage_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    std::shared_ptr<StoreProductSheet> storeProductViewController_;
    std::shared_ptr<SettingViewModel> viewModel;
};

}  // namespace vireloom
