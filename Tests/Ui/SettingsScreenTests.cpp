/*
 * Drives the Settings screen and the icon chooser through a Fixture that counts interstitial
 * requests, starts the stores and pushes Settings over a plain first screen in a window. Tests
 * find rows as direct children of the screen's stacks, click them with the mouse and let the test
 * environment's clock run, so pushes and presentations finish before the top or presented
 * controller is checked. Outside effects are caught rather than carried out: opened links go to a
 * recorder, the store sheet, share sheet and mail composer are inspected as presented controllers,
 * and AppIcons counts icon requests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <utility>
#include <vector>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/CoverTextColor.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/SymbolButton.h"
#include "Desktop/AppIcons.h"
#include "Desktop/DesktopOpener.h"
#include "Desktop/MailComposer.h"
#include "Desktop/ShareSheet.h"
#include "Desktop/StoreProductSheet.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTestSupport.h"
#include "Views/Settings/AboutItemView.h"
#include "Views/Settings/AppItemView.h"
#include "Views/Settings/AppView.h"
#include "Views/Settings/LogoCell.h"
#include "Views/Settings/LogoViewController.h"
#include "Views/Settings/SettingViewController.h"

using namespace vireloom;

namespace {

// Settings pushed over a plain first screen, as Home pushes it.
struct Fixture {
    test::TestEnvironment env;
    // Handed to InterstitialAdService in the constructor before any screen exists, so the
    // appearance of Settings made by the fixture's own push is already counted.
    test::CountingInterstitials interstitials;
    Window window;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<SettingViewController> settings;

    Fixture() {
        InterstitialAdService::setSharedForTesting(&interstitials);
        // The stores start before any screen is built, so Settings reads its lists from started
        // stores on its first appearance.
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env));
        // The first screen is a bare ViewController, so Settings is pushed over something and its
        // back button has a screen to return to.
        nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        settings = std::make_shared<SettingViewController>();
        // Pushed without animation; the second of test time that follows lets the appearance, and
        // the first interstitial request with it, happen before any test checks.
        nav->pushViewController(settings, false);
        env.advance(1);
    }
    ~Fixture() {
        // Detaches the screens while the window still exists: the destructor body runs before any
        // member, the window included, is destroyed.
        window.setRootViewController(nullptr);
    }
    template <class Row>
    std::vector<Row*> rows(QWidget* stack) {
        // Only the stack's direct children, in the order Qt keeps them, so tests can index rows by
        // their place in the stack.
        const auto found = stack->findChildren<Row*>(QString(), Qt::FindDirectChildrenOnly);
        return {found.begin(), found.end()};
    }
    void tap(QAbstractButton* button) {
        // Clicks the middle of the button, then lets half a second pass so whatever the click
        // starts can run.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        env.advance(0.5);
    }
};

}  // namespace

TEST(SettingsScreen, BuildsItsRowsFromTheBundledListsAndAsksForAnInterstitialOnEachAppearance) {
    Fixture f;
    EXPECT_EQ(f.settings->headerView()->titleLabel()->text(), "Settings");
    EXPECT_TRUE(f.settings->headerView()->backButton()->isVisible());
    EXPECT_EQ(f.settings->versionLabel()->text(), "Version 1.0.0");
    auto apps = f.rows<AppItemView>(f.settings->appStackView());
    auto about = f.rows<AboutItemView>(f.settings->aboutStackView());
    // Two app rows and six about rows; the index checks below depend on these counts.
    ASSERT_EQ(apps.size(), 2u);
    ASSERT_EQ(about.size(), 6u);
    EXPECT_EQ(about[4]->titleLabel()->text(), "Send us an email");
    for (auto* row : about) EXPECT_EQ(row->height(), 60);
    // Six rows of 60 with five gaps of 10 between them: 360 + 50 = 410, so the stack is exactly as
    // tall as its rows and spacing.
    EXPECT_EQ(f.settings->aboutStackView()->height(), 6 * 60 + 5 * 10) << "as tall as its rows";
    test::saveGalleryShot(&f.window, "Settings", colorCream());
    // One request so far: the fixture's push made the only appearance.
    EXPECT_EQ(f.interstitials.requests, 1);

    // The icon row opens the chooser; coming back is another appearance, another request.
    f.tap(f.settings->appView()->changeIconButton());
    // An extra second so the chooser's push is finished before the top controller is checked.
    f.env.advance(1);
    ASSERT_NE(dynamic_cast<LogoViewController*>(f.nav->topViewController()), nullptr);
    EXPECT_EQ(f.interstitials.requests, 2) << "the chooser asks too";
    f.nav->popViewController(false);
    f.env.advance(1);
    // Popping the chooser makes Settings appear again, so the count goes Settings, chooser,
    // Settings: three.
    EXPECT_EQ(f.interstitials.requests, 3);

    // Back leaves.
    f.tap(f.settings->headerView()->backButton());
    // A second for the pop to finish; afterwards Settings must no longer be on top.
    f.env.advance(1);
    EXPECT_NE(f.nav->topViewController(), f.settings.get());
}

TEST(SettingsScreen, AboutRowsActByTheirPosition) {
    Fixture f;
    ::setenv("VIRELOOM_MAIL_AVAILABLE", "1", 1);
    // Set for the email row below, then unset once its composer has been checked; the recorder
    // collects the links the screen asks to open while it exists, in the order asked.
    DesktopOpener::Recorder opened;
    auto about = f.rows<AboutItemView>(f.settings->aboutStackView());
    ASSERT_EQ(about.size(), 6u);
    // Rows 1, 2, 3 and 5 open links; rows 3 and 5 lead to the same contact page, so the expected
    // paths hold it twice.
    for (int i : {1, 2, 3, 5}) f.tap(about[static_cast<size_t>(i)]->button());
    std::vector<QString> paths;
    // Only each link's path is compared, so the host the links name plays no part in the check.
    for (const QUrl& url : opened.urls) paths.push_back(url.path());
    EXPECT_EQ(paths, (std::vector<QString>{"/terms-of-use", "/privacy-policy", "/contact-us", "/contact-us"}));

    // Row 0 presents a share sheet over Settings whose text is the download link.
    f.tap(about[0]->button());
    auto* share = dynamic_cast<ShareSheet*>(f.settings->presentedViewController());
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->text(), "https://vireloom.app/download");
    // Dismissed without animation and given a second, so the next row starts with nothing
    // presented.
    share->dismiss(false);
    f.env.advance(1);

    // Row 4 presents a mail composer; its subject is checked only for a substring.
    f.tap(about[4]->button());
    f.env.advance(1);
    auto* mail = dynamic_cast<MailComposer*>(f.settings->presentedViewController());
    ASSERT_NE(mail, nullptr) << "the support mail";
    EXPECT_TRUE(mail->subject().contains("Vireloom"));
    mail->dismiss(false);
    f.env.advance(1);
    ::unsetenv("VIRELOOM_MAIL_AVAILABLE");

    // A position without an action does nothing.
    f.settings->handleAboutRow(6);
    // Index 6 is one past the last of the six rows: nothing is presented, and the link count stays
    // at the four recorded above.
    f.env.advance(1);
    EXPECT_EQ(f.settings->presentedViewController(), nullptr);
    EXPECT_EQ(opened.urls.size(), 4u);
}

TEST(SettingsScreen, OtherAppsOpenInTheOneStoreSheet) {
    Fixture f;
    // Captures console output so the unavailable-item line can be searched for at the end.
    test::ConsoleCapture console;
    // Taken before any load: every later check compares the presented controller with this one
    // object, so each load has to reuse it.
    auto sheet = f.settings->storeProductViewController();
    f.settings->showOtherApp("1000000001");
    f.env.advance(1);
    EXPECT_EQ(f.settings->presentedViewController(), sheet.get());
    EXPECT_EQ(sheet->loadedIdentifier(), "1000000001");

    // A second app while the sheet is up: dismissed at once, then loaded into the same sheet.
    auto apps = f.rows<AppItemView>(f.settings->appStackView());
    ASSERT_EQ(apps.size(), 2u);
    // Tapping the second app row while the first app's sheet is still up: afterwards the same
    // sheet object is presented with the second identifier loaded.
    f.tap(apps[1]->button());
    f.env.advance(1);
    EXPECT_EQ(f.settings->presentedViewController(), sheet.get());
    EXPECT_EQ(sheet->loadedIdentifier(), "1000000002");

    // Two loads in a row present the sheet once.
    sheet->dismiss(false);
    f.env.advance(1);
    // Two loads with no time between them; afterwards the presented controller is still the single
    // sheet.
    f.settings->openStoreProduct("1000000001");
    f.settings->openStoreProduct("1000000001");
    f.env.advance(1);
    EXPECT_EQ(f.settings->presentedViewController(), sheet.get());
    sheet->dismiss(false);
    f.env.advance(1);

    // An item the store does not know: a console line, nothing shown.
    f.settings->openStoreProduct("not-an-id");
    // An identifier the store sheet cannot load: nothing is presented and an error line goes to
    // the console.
    f.env.advance(1);
    EXPECT_EQ(f.settings->presentedViewController(), nullptr);
    // The captured text is printed on failure, so a mismatch shows what was written instead.
    EXPECT_TRUE(console.contains("Error: The item is unavailable in the store.")) << console.text();
}

TEST(SettingsScreen, EscapeClosesTheStoreSheetAndThenGoesBack) {
    Fixture f;
    auto apps = f.rows<AppItemView>(f.settings->appStackView());
    ASSERT_FALSE(apps.empty());
    f.tap(apps[0]->button());
    f.env.advance(1);
    ASSERT_EQ(f.settings->presentedViewController(), f.settings->storeProductViewController().get());
    // Sends Escape to the widget that holds focus, or to the window when none does, then lets a
    // second pass.
    const auto escape = [&] {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&f.window),
                        Qt::Key_Escape);
        f.env.advance(1);
    };
    // First press: only the presented store sheet goes, and Settings stays on top of the
    // navigation stack.
    escape();
    EXPECT_EQ(f.settings->presentedViewController(), nullptr);
    EXPECT_EQ(f.nav->topViewController(), f.settings.get()) << "only the sheet went";
    // Second press, with nothing presented, pops Settings.
    escape();
    EXPECT_NE(f.nav->topViewController(), f.settings.get());
}

TEST(LogoScreen, MarksTheStoredIconAndStoresTheChoiceOnlyOnSelect) {
    struct Case {
        std::string stored;
        int marked;
    };
    // With nothing stored, and with a name outside the list, the first icon is marked; the third
    // icon's name marks index 2, as indexes count from 0.
    for (const Case& c : {Case{"", 0}, Case{"AppIcon_3", 2}, Case{"AppIcon_9", 0}}) {
        // A fresh Fixture for each case, so one case's stored name and screens do not carry into
        // the next.
        Fixture f;
        UserDefaultService::shared().setLogoApp(c.stored);
        auto logo = std::make_shared<LogoViewController>();
        f.nav->pushViewController(logo, false);
        f.env.advance(1);
        EXPECT_EQ(logo->logoCollectionView()->selectedIndex(), c.marked) << c.stored;
        // The picked name is the list entry at the marked index, so the mark and the pick agree.
        EXPECT_EQ(logo->iconPicked(), logo->appIconUseList[static_cast<size_t>(c.marked)]);
        auto* cell = dynamic_cast<LogoCell*>(logo->logoCollectionView()->cellForItem(c.marked));
        ASSERT_NE(cell, nullptr);
        // The marked cell's icon inset equals scaled(5), within 0.01 for rounding.
        EXPECT_NEAR(cell->iconInset(), scaled(5), 0.01);
        if (c.stored == "AppIcon_3") test::saveGalleryShot(&f.window, "AppIcon", colorCream());
    }

    Fixture f;
    auto logo = std::make_shared<LogoViewController>();
    f.nav->pushViewController(logo, false);
    f.env.advance(1);
    // A tap only marks; leaving stores nothing.
    logo->logoCollectionView()->tapItem(1);
    // tapItem(1) marks the second icon, whose name is AppIcon_2; storage stays unset and no icon
    // is requested.
    f.env.advance(1);
    EXPECT_EQ(logo->iconPicked(), "AppIcon_2");
    EXPECT_EQ(UserDefaultService::shared().logoApp(), "");
    EXPECT_EQ(AppIcons::requestCount(), 0);

    // Select stores it and asks for it; twice asks twice.
    f.tap(logo->applyButton());
    // The second press stores the same name again, but each press makes its own icon request, so
    // the count reaches 2.
    f.tap(logo->applyButton());
    EXPECT_EQ(UserDefaultService::shared().logoApp(), "AppIcon_2");
    EXPECT_EQ(AppIcons::alternateIconName(), QString("AppIcon_2"));
    EXPECT_EQ(AppIcons::requestCount(), 2);

    // The first icon is the primary one: no alternate name.
    logo->logoCollectionView()->tapItem(0);
    // The third apply, and so the third request.
    f.tap(logo->applyButton());
    EXPECT_EQ(UserDefaultService::shared().logoApp(), "AppIcon_1");
    EXPECT_EQ(AppIcons::alternateIconName(), std::nullopt);

    // At the next launch the stored choice comes back as the window icon; an unknown name is refused.
    AppIcons::restoreChosenIcon("AppIcon_3");
    EXPECT_EQ(AppIcons::alternateIconName(), QString("AppIcon_3"));
    AppIcons::setAlternateIconName(QString("AppIcon_9"));
    EXPECT_EQ(AppIcons::alternateIconName(), QString("AppIcon_3"));
    // Three applies made three requests, so of the restore and the refused name only one adds to
    // the count of 4.
    EXPECT_EQ(AppIcons::requestCount(), 4);
}

// An unmarked tile has no border: its own artwork is all that sets it apart from the screen, so
// each edge of it must stand out from the screen just outside (3:1, as for any control's outline).
TEST(LogoScreen, EveryIconTileStandsOutFromTheScreenWhenNotMarked) {
    Fixture f;
    auto logo = std::make_shared<LogoViewController>();
    f.nav->pushViewController(logo, false);
    f.env.advance(1);
    CollectionView* grid = logo->logoCollectionView();
    const auto edgeContrast = [&](int index) {
        // The window is drawn into an image prefilled with the screen's cream, so any pixel the
        // widgets leave unpainted reads as the screen colour.
        QImage shot(f.window.size(), QImage::Format_ARGB32);
        shot.fill(colorCream());
        QPainter painter(&shot);
        f.window.render(&painter);
        painter.end();
        QWidget* cell = grid->cellForItem(index);
        // The cell's rectangle in window coordinates, which are also the rendered image's
        // coordinates.
        const QRect r(cell->mapTo(&f.window, QPoint()), cell->size());
        const QPoint c = r.center();
        const int d = 4;  // clear of the tile's anti-aliased edge, inside and outside
        // Starts at 21, the highest contrast ratio two colours can have, so any measured edge
        // lowers it.
        double lowest = 21;
        // One inside and outside pair per edge, top, bottom, left and right, each on the line
        // through the tile's centre; the lowest of the four ratios is the tile's result.
        for (const auto& [inside, outside] : std::vector<std::pair<QPoint, QPoint>>{
                 {{c.x(), r.top() + d}, {c.x(), r.top() - d}},
                 {{c.x(), r.bottom() - d}, {c.x(), r.bottom() + d}},
                 {{r.left() + d, c.y()}, {r.left() - d, c.y()}},
                 {{r.right() - d, c.y()}, {r.right() + d, c.y()}}})
            lowest = std::min(lowest, contrastRatio(shot.pixelColor(inside), shot.pixelColor(outside)));
        return lowest;
    };
    const auto click = [&](int index) {
        QWidget* cell = grid->cellForItem(index);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        f.env.advance(1);
        // The grid must report the clicked tile as selected, or the checks that follow could be
        // measuring a marked tile.
        ASSERT_EQ(grid->selectedIndex(), index);
    };
    click(1);
    test::saveGalleryShot(&f.window, "AppIcon-second-marked", colorCream());
    // With the second tile (index 1) marked, the first and third are measured; marking the first
    // then frees the second, so every tile is measured while unmarked.
    for (int unmarked : {0, 2}) EXPECT_GE(edgeContrast(unmarked), 3.0) << "tile " << unmarked + 1;
    click(0);
    EXPECT_GE(edgeContrast(1), 3.0) << "tile 2";
}
