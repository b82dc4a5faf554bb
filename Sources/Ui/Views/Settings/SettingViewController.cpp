/*
 * Builds the settings page in a scroll area under the screen header: an "App" block for the icon
 * chooser, a block of the maker's other apps and an "About" block, both filled from bundled lists,
 * then a version footer. Taps are wired in setupRx and in the row builders. Every callback holds a
 * QPointer to the screen and does nothing once the screen is gone. Other-app rows open one shared
 * store product sheet, after first dismissing any presented screen. About rows choose their action
 * by position.
 */
#include "SettingViewController.h"

#include "Managers/MiniPlayerManager.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "AppValues.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/SymbolButton.h"
#include "Desktop/StoreProductSheet.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/NavigationController.h"
#include "Framework/TapStream.h"
#include "Io/Bundle.h"
#include "Platform/Console.h"
#include "Rx/SharedSchedulers.h"
#include "Services/AppLinks.h"
#include "ViewModels/SettingViewModel.h"
#include "Views/Settings/AboutItemView.h"
#include "Views/Settings/AppItemView.h"
#include "Views/Settings/AppView.h"
#include "Views/Settings/LogoViewController.h"

namespace vireloom {

namespace {
QLabel* makeBlockTitle(QWidget* parent, const QString& text) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(20, FontStyle::Bold));
    setTextAndColor(label, text, colorNearBlack());
    return label;
}

// Gives the widget a vertical layout with no margins and 10 between rows; the caller keeps the
// returned layout so it can add rows later.
QVBoxLayout* makeStack(QWidget* stack) {
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // As tall as its rows: the page scrolls rather than squeezing them.
    stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCornerRadius(stack, scaled(15));
    return layout;
}
}  // namespace

SettingViewController::SettingViewController()
    : storeProductViewController_(std::make_shared<StoreProductSheet>()),
      viewModel(std::make_shared<SettingViewModel>()) {
    setShowsInterstitialOnAppear(true);
}

void SettingViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();
    ScreenHeader* header = headerView();
    // The header comes from the base class; reparenting it onto this root lets the anchors below
    // pin it to the top.
    header->setParent(root);
    header->setupHeader("Settings", true, false);
    Anchors(header).top(topOf(root));
    Anchors(header).horizontalEdges(root);
    Anchors(header).height(56);
    header->show();

    scrollView_ = new QScrollArea(root);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content takes the viewport's width; with the minimum-size constraint below, its height
    // follows its rows, and the page scrolls by wheel even though the bars are hidden.
    scrollView_->setWidgetResizable(true);
    fillBackground(scrollView_->viewport(), colorCream());
    Anchors(scrollView_).top(bottomOf(header));
    Anchors(scrollView_).horizontalEdges(root);
    Anchors(scrollView_).bottom(bottomOf(root));

    // Created without a parent because setWidget at the end reparents it into the scroll area,
    // which then owns it.
    contentView_ = new QWidget;
    auto* column = new QVBoxLayout(contentView_);
    const int side = static_cast<int>(scaled(16));
    column->setContentsMargins(side, static_cast<int>(scaled(16)), side, static_cast<int>(scaled(20)));
    column->setSpacing(0);
    // Keeps the content at least as tall as its rows, so a short window scrolls instead of
    // overlapping them.
    column->setSizeConstraint(QLayout::SetMinimumSize);

    appView_ = new AppView(contentView_);
    appStackView_ = new QWidget(contentView_);
    appStack_ = makeStack(appStackView_);
    aboutStackView_ = new QWidget(contentView_);
    aboutStack_ = makeStack(aboutStackView_);

    infoFrameView_ = new QWidget(contentView_);
    logoMorvaneImage_ = new ImageView(infoFrameView_);
    logoMorvaneImage_->setImageNamed("icon_morvane");
    logoMorvaneImage_->setContentMode(ImageView::ContentMode::aspectFit);
    versionLabel_ = new QLabel(infoFrameView_);
    versionLabel_->setTextFormat(Qt::PlainText);
    versionLabel_->setFont(appFont(16, FontStyle::Regular));
    setTextAndColor(versionLabel_, "Version " + QString::fromStdString(AppValues::appVersion()), colorDimGray());
    infoFrameView_->setFixedHeight(30);
    Anchors(logoMorvaneImage_).size(80, 30);
    Anchors(logoMorvaneImage_).left(leftOf(infoFrameView_), 10);
    Anchors(logoMorvaneImage_).top(topOf(infoFrameView_));
    // A negative offset places the label 16 in from the right edge.
    Anchors(versionLabel_).right(rightOf(infoFrameView_), -16);
    Anchors(versionLabel_).centerY(centerYOf(infoFrameView_));

    // Gaps are given in design points, then scaled and truncated to whole pixels.
    const auto gap = [column](double design) { column->addSpacing(static_cast<int>(scaled(design))); };
    column->addWidget(makeBlockTitle(contentView_, "App"));
    gap(10);
    column->addWidget(appView_);
    gap(20);
    column->addWidget(makeBlockTitle(contentView_, "Our growth apps"));
    gap(10);
    column->addWidget(appStackView_);
    gap(20);
    column->addWidget(makeBlockTitle(contentView_, "About"));
    gap(10);
    column->addWidget(aboutStackView_);
    gap(20);
    column->addWidget(infoFrameView_);
    // The trailing stretch takes the spare height when the window is taller than the content,
    // which keeps the blocks at the top.
    column->addStretch();
    scrollView_->setWidget(contentView_);

    // Runs after the stacks exist, because the builders add rows to appStack_ and aboutStack_; a
    // list that fails to load leaves its block empty under its title.
    loadSettingRows("data_app", [](const auto& rows, SettingViewController& screen) { screen.buildOtherAppRows(rows); });
    loadSettingRows("data_about", [](const auto& rows, SettingViewController& screen) { screen.buildAboutRows(rows); });
    // Place the new rows now rather than on the next pass of the event loop.
    for (QWidget* stack : {appStackView_, aboutStackView_}) stack->layout()->activate();
    column->activate();
}

void SettingViewController::setupRx() {
    BaseViewController::setupRx();
    QPointer<SettingViewController> self(this);
    // Captures only the weak pointer, so a close arriving after the screen is destroyed does
    // nothing.
    headerView()->closeAction = [self] {
        if (!self) return;
        if (auto* nav = self->navigationController()) nav->popViewController(true);
    };
    // Throttling drops quick repeat taps, so a double tap pushes the icon screen only once.
    throttledTaps(tapStream(appView_->changeIconButton()))
        .subscribe([self](const Unit&) {
            if (self) self->openLogoScreen();
        })
        .disposed(disposeBag_);
}

void SettingViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Runs on every appearance, so coming back from a pushed screen hides the mini player again.
    hideMiniPlayer();
}

void SettingViewController::hideMiniPlayer() { MiniPlayerManager::shared().setMiniPlayerHidden(true); }

void SettingViewController::openLogoScreen() {
    // Each tap pushes a fresh chooser; without a navigation controller the tap does nothing.
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<LogoViewController>(), true);
}

void SettingViewController::loadSettingRows(const std::string& name, const RowBuilder& builder) {
    if (auto rows = loadSettingModels(Bundle::main(), name)) builder(*rows, *this);
}

void SettingViewController::buildOtherAppRows(const std::vector<SettingModel>& rows) {
    QPointer<SettingViewController> self(this);
    for (const SettingModel& row : rows) {
        auto* item = new AppItemView(appStackView_);
        item->setIconAndTitle(QString::fromStdString(row.thumb), QString::fromStdString(row.name));
        appStack_->addWidget(item);
        // Each closure gets its own copy of the row's id, so each row opens its own product.
        const QString id = QString::fromStdString(row.id);
        item->buttonAction = [self, id] {
            // The store sheet is opened in a later main-queue task instead of inside the tap
            // handler, and the weak pointer is checked again when that task runs.
            sharedSchedulers().main->schedule([self, id] {
                if (self) self->showOtherApp(id);
            });
        };
    }
}

void SettingViewController::buildAboutRows(const std::vector<SettingModel>& rows) {
    QPointer<SettingViewController> self(this);
    // Rows are numbered by their position in the list, and handleAboutRow picks the action by that
    // number, so reordering the list changes what each row does.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* item = new AboutItemView(aboutStackView_);
        item->setIconAndTitle(QString::fromStdString(rows[i].thumb), QString::fromStdString(rows[i].name));
        aboutStack_->addWidget(item);
        const int index = static_cast<int>(i);
        item->buttonAction = [self, index] {
            if (self) self->handleAboutRow(index);
        };
    }
}

void SettingViewController::handleAboutRow(int index) {
    // 0 shares the store page, 1 and 2 open the terms and the privacy page, 3 and 5 both open the
    // contact link, 4 starts a support mail, and any other index does nothing.
    switch (index) {
        case 0: {
            const QUrl link(QString::fromStdString(AppLinks::storePage()), QUrl::StrictMode);
            // A link that fails strict parsing, or that comes out empty, is dropped without any
            // message.
            if (!link.isValid() || link.toString().isEmpty()) return;
            QPointer<SettingViewController> self(this);
            sharedSchedulers().main->schedule([self, link] {
                if (self) self->shareStoreLink(link);
            });
            return;
        }
        case 1: openExternalURL(QString::fromStdString(AppLinks::termsOfUse())); return;
        case 2: openExternalURL(QString::fromStdString(AppLinks::privacyPolicy())); return;
        case 3:
        case 5: openExternalURL(QString::fromStdString(AppLinks::contact())); return;
        case 4: sendSupportMail("none", "none"); return;
        default: return;
    }
}

void SettingViewController::shareStoreLink(const QUrl& link) { presentShareSheet(link.toString()); }

void SettingViewController::showOtherApp(const QString& itemIdentifier) {
    // A presented screen is first dismissed without animation, and the sheet opens in the
    // dismissal's completion.
    if (presentedViewController()) {
        QPointer<SettingViewController> self(this);
        dismiss(false, [self, itemIdentifier] {
            if (self) self->openStoreProduct(itemIdentifier);
        });
        return;
    }
    openStoreProduct(itemIdentifier);
}

void SettingViewController::openStoreProduct(const QString& itemIdentifier) {
    QPointer<SettingViewController> self(this);
    // One sheet serves every product; the closure's copy of the shared pointer keeps it alive
    // until the load completes.
    auto sheet = storeProductViewController_;
    sheet->loadProduct(itemIdentifier, [self, sheet](bool loaded, const std::optional<AppError>& error) {
        if (!self) return;
        if (!loaded) {
            // A failed load is only logged, and the user sees nothing.
            if (error) Console::log("Error: " + error->localizedDescription());
            return;
        }
        // Two quick taps load twice: the second completion finds the sheet already up.
        if (sheet->presentingViewController() || sheet->isBeingPresented()) return;
        self->present(sheet, true);
    });
}

}  // namespace vireloom
