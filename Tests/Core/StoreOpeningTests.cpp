#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Rx/SharedSchedulers.h"
#include "Services/StoreOpening.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
namespace fs = std::filesystem;

TEST(StoreOpening, OpensOffTheMainThreadAndHandsTheStoreOverThroughTheMainScheduler) {
    test::TestEnvironment env;
    {
        UserDefaultService settings(env.home);
        settings.setIsFirstLaunch(false);
    }
    auto& opening = StoreOpening::shared();
    std::vector<std::string> order;
    std::thread::id openedOn;
    std::optional<test::HeldQueue> slow(std::in_place, sharedSchedulers().background);
    opening.start();
    opening.start();  // once
    opening.whenOpen([&] {
        order.push_back("first");
        openedOn = std::this_thread::get_id();
        EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch());
    });
    opening.whenOpen([&] { order.push_back("second"); });
    env.advance(1);
    EXPECT_FALSE(opening.isOpen());
    EXPECT_TRUE(order.empty());

    // Made on the queue; in only once the main scheduler delivers it.
    slow->release();
    env.drainQueues();
    EXPECT_FALSE(opening.isOpen());
    EXPECT_TRUE(order.empty());
    env.advance(0);
    ASSERT_TRUE(opening.isOpen());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(openedOn, std::this_thread::get_id());
    // Once open, at once.
    opening.whenOpen([&] { order.push_back("third"); });
    EXPECT_EQ(order.back(), "third");
}

// The launch's first reads never meet damage on the main thread: the opening reads every setting off it
// (past a damaged index), and a returning user is known as one.
TEST(StoreOpening, TheLaunchsFirstReadsMeetDamageOffTheMainThread) {
    test::TestEnvironment env;
    const auto file = env.home / "settings.sqlite";
    {
        UserDefaultService settings(env.home);
        ASSERT_TRUE(settings.setIsFirstOpen(false));
        ASSERT_TRUE(settings.setCountryId("fr"));
    }
    ASSERT_TRUE(test::damageSettingsIndex(file));
    auto& opening = StoreOpening::shared();
    opening.start();
    ASSERT_TRUE(env.runUntil([&] { return opening.isOpen(); }));
    const auto& store = UserDefaultService::shared().keyValueStore();
    EXPECT_FALSE(opening.launchReads().firstOpen);
    EXPECT_EQ(UserDefaultService::shared().countryId(), "fr");
    EXPECT_EQ(store.opening(), KeyValueStore::Opening::opened) << "the reads met the damaged index";
}

// The app closing while the store opens stops the opening at once, whatever it waits for, and leaves
// the store for the next start as it was.
TEST(StoreOpening, AnOpeningStoppedWhileItChecksTheStoreEndsAtOnce) {
    test::TestEnvironment env;
    const auto file = env.home / "settings.sqlite";
    {
        UserDefaultService settings(env.home);
        ASSERT_TRUE(settings.setIsFirstOpen(false));
    }
    // Another connection holds the file alone: the check waits for it.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto& opening = StoreOpening::shared();
    opening.start();
    const auto stopped = std::chrono::steady_clock::now();
    opening.stop();
    auto store = opening.make();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
    EXPECT_FALSE(store->keyValueStore().isOpen());
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    for (const auto& entry : fs::directory_iterator(env.home))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    UserDefaultService next(env.home);
    EXPECT_EQ(next.keyValueStore().opening(), KeyValueStore::Opening::opened);
    EXPECT_FALSE(next.isFirstOpen());
}
