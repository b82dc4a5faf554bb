#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "DevBackend.h"
#include "Platform/AnimatedValue.h"
#include "Platform/Bundle.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Platform/Window.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Views/Components/Others/MainButton.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Summarize/GuideSummarizingViewController.h"
#include "Views/Summarize/Options/OptionsModal.h"
#include "Views/Summarize/SummarizingViewController.h"

using namespace vireloom;

namespace {

// Plays Home: opens the options modal for a proposed book and, when the book is created, presents
// the summarising screen while the sheet is still being dismissed.
class HomeStandIn : public ViewController, public OptionsModalDelegate, public OptionsModalGuideDelegate {
public:
    void optionsModalDidCreateBook(const BookModel& book, bool isNew) override {
        present(SummarizingViewController::make(book, isNew), true);
    }
};

// The local backend (with its real token check) and the bundled remote configuration.
struct Road {
    test::TestEnvironment env;
    DevBackend backend;
    Window window;
    std::shared_ptr<HomeStandIn> home = std::make_shared<HomeStandIn>();

    explicit Road(bool showGuide) {
        EXPECT_TRUE(backend.start());
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(
            Bundle::main().resourcesDir() / "RemoteConfigDefaults.json")));
        auto& remote = RemoteConfigManagerImpl::shared();
        ModelManagerImpl::shared();
        EXPECT_TRUE(env.runUntil([&] { return remote.didGetConfigValue(); }));
        env.advance(0);
        UserDefaultService::shared().setIsShowGuide(showGuide);
        window.setRootViewController(home);
        window.makeKeyAndVisible();
    }
    ~Road() { window.setRootViewController(nullptr); }

    std::shared_ptr<OptionsModal> openOptions() {
        auto modal = std::make_shared<OptionsModal>();
        modal->cover = "book_sample_2";
        modal->bookSearch = BookSearchModel{"Walden", "or, Life in the Woods", "Henry David Thoreau",
                                            {"Economy", "Where I Lived", "Reading"}};
        modal->delegate = home;
        modal->delegateGuide = home;
        home->present(modal, true);
        env.advance(1);
        return modal;
    }
    // Lets real replies arrive while virtual time moves on, until `done` holds.
    bool waitFor(const std::function<bool()>& done, int rounds = 400) {
        for (int i = 0; i < rounds && !done(); ++i) {
            env.runUntil(done, 0.05);
            env.advance(0.25);
        }
        return done();
    }
};

}  // namespace

TEST(SummaryRoad, APickedBookIsCreatedSummarisedChapterByChapterAndOpenedInTheReader) {
    Road road(false);
    auto modal = road.openOptions();
    QTest::mouseClick(modal->nextButton(), Qt::LeftButton);

    auto bookDone = [] {
        auto library = UserDefaultService::shared().library();
        return library.size() == 1 && library[0].isDoneSummarise;
    };
    ASSERT_TRUE(road.waitFor(bookDone));
    const BookModel book = UserDefaultService::shared().library()[0];
    EXPECT_EQ(book.title.empty(), false);
    EXPECT_EQ(book.format, "key_idea");
    ASSERT_GT(book.chapters.size(), 1u);
    for (const auto& chapter : book.chapters) {
        EXPECT_TRUE(chapter.isDoneSummarise) << chapter.title;
        EXPECT_FALSE(chapter.content.empty()) << chapter.title;
    }
    for (size_t i = 1; i < book.chapters.size(); ++i) EXPECT_FALSE(book.chapters[i].ideas.empty());
    EXPECT_GE(road.backend.requests("/api/v1/auth/access-token").size(), 1u);

    // One second after the last chapter the summarising screen closes and the reader opens.
    ASSERT_TRUE(road.waitFor([&] {
        auto* top = ViewController::topMost(road.home.get());
        return top && dynamic_cast<DetailViewController*>(top) != nullptr;
    }));
}

TEST(SummaryRoad, TheGuidedTourOpensTheScriptedScreenThenTheReader) {
    Road road(true);
    auto modal = road.openOptions();
    ASSERT_NE(modal->guideButton(), nullptr);
    QTest::mouseClick(modal->guideButton(), Qt::LeftButton);
    road.env.advance(1);
    EXPECT_NE(dynamic_cast<GuideSummarizingViewController*>(road.home->presentedViewController()), nullptr);
    road.env.advance(3.5);
    auto* top = ViewController::topMost(road.home.get());
    EXPECT_NE(dynamic_cast<DetailViewController*>(top), nullptr);
    EXPECT_TRUE(road.backend.requests().empty());  // the tour asks nothing of the backend
}
