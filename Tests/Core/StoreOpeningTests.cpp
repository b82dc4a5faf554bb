#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Rx/SharedSchedulers.h"
#include "Services/StoreOpening.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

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
