/*
 * Drives the rating prompts under a test environment whose clock moves only through env.advance.
 * It covers the rules for when a popup may be scheduled and how the write-review link is built,
 * the popup's 1.5 second delay and what it stores, the confirm path through a recording
 * StoreReview, and Home's one-time review request, which follows remote config. RatingFixture
 * writes the stored config, pushes a screen holding a RatingPopupController into a shown window,
 * and publishes remote values through setRemote. Each test then advances the clock to fire the
 * delayed steps.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <cstdlib>

#include "Components/Others/MainButton.h"
#include "Components/Others/SymbolButton.h"
#include "Desktop/StoreReview.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "ViewModels/RatingPromptRules.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Rating/HomeReviewRequest.h"
#include "Views/Rating/RatingPopup.h"
#include "Views/Rating/RatingPopupController.h"

using namespace vireloom;

namespace {

// A screen that carries the detail screen's rating popup.
class RatedScreen : public BaseViewController {
public:
    // Built with this screen as its owner; the tests reach the popup and its scheduling only
    // through this member.
    RatingPopupController rating{this};
};

struct RatingFixture {
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<RatedScreen> screen = std::make_shared<RatedScreen>();

    // The default stored config is {isFirstHome true, 3, canShow true, didShow false}, which the
    // rule table below lets schedule. The remote config singleton is touched before the stored
    // config is written, and the screen is pushed only after the window is shown; one advanced
    // second lets the push settle.
    explicit RatingFixture(RatingPopConfigModel stored = {true, 3, true, false}) {
        RemoteConfigManagerImpl::shared();
        UserDefaultService::shared().setRatingConfig(stored);
        nav = std::make_shared<NavigationController>(std::make_shared<BaseViewController>());
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        nav->pushViewController(screen, false);
        env.advance(1);
    }
    RatingPopConfigModel stored() { return UserDefaultService::shared().ratingConfig(); }
    // The first flag is the switch Home's request follows: in the last test, false with callApi
    // true and count 5 requests nothing, while true with false and 0 requests once.
    void setRemote(bool home, bool callApi, std::int64_t count) {
        RemoteConfigManagerImpl::shared().ratingPublisher.accept(RatingPopupRCModel{{home}, {callApi, count}});
    }
};

}  // namespace

TEST(RatingPrompts, PopupRuleAndWriteReviewLink) {
    struct Case {
        RatingPopConfigModel stored;
        bool isCover;
        bool may;
    };
    // Fields read as isFirstHome, a count, canShow, didShow. Only canShow true with didShow false
    // and no cover may schedule. The last case, with false and 9, shows that the first two fields
    // play no part.
    for (const Case& c : {Case{{true, 1, true, false}, false, true}, Case{{true, 1, true, true}, false, false},
                          Case{{true, 1, false, false}, false, false}, Case{{true, 1, true, false}, true, false},
                          Case{{false, 9, true, false}, false, true}}) {
        EXPECT_EQ(RatingPromptRules::mayScheduleRatingPopup(c.stored, c.isCover), c.may)
            << c.stored.canShow << c.stored.didShow << c.isCover;
    }
    // A link needs both a non-empty host and a non-empty id, and a host carrying path or query
    // characters is refused.
    EXPECT_EQ(RatingPromptRules::writeReviewLink("store.example", "1234567"),
              "itms-apps://store.example/app/1234567?action=write-review");
    EXPECT_EQ(RatingPromptRules::writeReviewLink("store.example", ""), std::nullopt);
    EXPECT_EQ(RatingPromptRules::writeReviewLink("", "1234567"), std::nullopt);
    EXPECT_EQ(RatingPromptRules::writeReviewLink("store.example/x?y", "1"), std::nullopt);
}

TEST(RatingPrompts, PopupShows1_5SecondsAfterTheRefreshAndCountsAsShownAtOnce) {
    test::ScreenWidth width(393);
    RatingFixture f;
    RatingPopup* popup = f.screen->rating.ratingPopup();
    f.screen->rating.scheduleRatingPopup(false);
    // At 1.49 s nothing shows and didShow is still false. The next 0.02 s crosses 1.5 s: the popup
    // shows, and didShow is written at that moment rather than on dismissal.
    f.env.advance(1.49);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(f.stored().didShow);
    f.env.advance(0.02);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(f.stored(), (RatingPopConfigModel{true, 3, true, true}));
    EXPECT_EQ(popup->geometry(), f.screen->view()->rect());
    EXPECT_EQ(popup->thankLabel()->text(), "Help Us Grow");
    EXPECT_EQ(popup->nothanksButton()->text(), "No, thanks");
    f.env.advance(1);
    test::saveGalleryShot(&f.window, "Rating-popup", colorCream());

    // No, thanks hides it; it never comes back at a later refresh.
    popup->nothanksButton()->click();
    f.env.advance(0.1);
    EXPECT_FALSE(popup->isVisible());
    // didShow is now true, so the rule refuses this schedule and nothing shows even three seconds
    // later.
    f.screen->rating.scheduleRatingPopup(false);
    f.env.advance(3);
    EXPECT_FALSE(popup->isVisible());
}

TEST(RatingPrompts, OkSureOpensTheWriteReviewPageAndHidesWhetherOrNotItOpened) {
    ::setenv("VIRELOOM_STORE_HOST", "store.example", 1);
    ::setenv("VIRELOOM_APP_STORE_ID", "42", 1);
    // Both results of opening the store are tried. Either way the popup is still up 0.45 s after
    // the click and gone 0.1 s later.
    for (bool opened : {true, false}) {
        RatingFixture f;
        StoreReview::Recorder store(opened);
        f.screen->rating.showRatingPopup();
        RatingPopup* popup = f.screen->rating.ratingPopup();
        popup->confirmButton()->click();
        f.env.advance(0.45);
        ASSERT_EQ(store.links.size(), 1u);
        EXPECT_EQ(store.links[0], "itms-apps://store.example/app/42?action=write-review");
        EXPECT_TRUE(popup->isVisible());
        f.env.advance(0.1);
        EXPECT_FALSE(popup->isVisible()) << "opened " << opened;
    }
    ::unsetenv("VIRELOOM_STORE_HOST");
    ::unsetenv("VIRELOOM_APP_STORE_ID");
    // Without a configured store there is no link to open; the popup still goes.
    RatingFixture f;
    StoreReview::Recorder store(true);
    f.screen->rating.showRatingPopup();
    f.screen->rating.ratingPopup()->confirmButton()->click();
    // 0.55 s is the same total wait as in the configured case, so the popup hides on that schedule
    // even though no link exists to open.
    f.env.advance(0.55);
    EXPECT_TRUE(store.links.empty());
    EXPECT_FALSE(f.screen->rating.ratingPopup()->isVisible());
}

TEST(RatingPrompts, OverviewOpeningsNeverShowAndAClosedScreenStillSpendsThePopup) {
    {
        RatingFixture f;
        // Passing true, as an overview opening does, leaves the popup hidden and didShow
        // unwritten.
        f.screen->rating.scheduleRatingPopup(true);
        f.env.advance(3);
        EXPECT_FALSE(f.screen->rating.ratingPopup()->isVisible());
        EXPECT_FALSE(f.stored().didShow);
    }
    {
        RatingFixture f;
        f.screen->rating.scheduleRatingPopup(false);
        // The fixture's strong reference is dropped and the screen popped before 1.5 s pass. The
        // delayed step still writes didShow, and the screen must be freed by then, so the pending
        // step keeps it alive no longer than that.
        std::weak_ptr<RatedScreen> weak = f.screen;
        f.screen.reset();
        f.nav->popViewController(false);
        f.env.advance(2);
        EXPECT_TRUE(f.stored().didShow);
        EXPECT_TRUE(weak.expired()) << "released after the delayed step";
    }
}

TEST(RatingPrompts, HomeAsksOncePerInstallationWhileTheSwitchIsOn) {
    // isFirstHome is true and canShow false, so the popup side is off while Home's request may
    // still fire.
    RatingFixture f({true, 1, false, false});
    StoreReview::Recorder store;
    DisposeBag bag;
    auto home = std::make_shared<ViewController>();  // Home's part, without Home's own request
    f.nav->pushViewController(home, false);

    // With the switch off nothing is requested, and isFirstHome is kept for a later call.
    f.setRemote(false, true, 5);
    HomeReviewRequest::scheduleHomeReviewRequest(home.get(), bag);
    f.env.advance(1);
    EXPECT_EQ(store.reviewRequests, 0);
    EXPECT_TRUE(f.stored().isFirstHome);

    f.setRemote(true, false, 0);
    HomeReviewRequest::scheduleHomeReviewRequest(home.get(), bag);
    // isFirstHome is cleared as soon as the request is scheduled, before its 0.7 s delay ends; the
    // third call below therefore requests nothing.
    EXPECT_FALSE(f.stored().isFirstHome) << "spent at once";
    f.env.advance(0.69);
    EXPECT_EQ(store.reviewRequests, 0);
    f.env.advance(0.02);
    EXPECT_EQ(store.reviewRequests, 1);

    HomeReviewRequest::scheduleHomeReviewRequest(home.get(), bag);
    f.env.advance(1);
    EXPECT_EQ(store.reviewRequests, 1);
    // Only isFirstHome changed; the count, canShow and didShow keep the fixture's values.
    EXPECT_EQ(f.stored(), (RatingPopConfigModel{false, 1, false, false})) << "popup state untouched";
}
