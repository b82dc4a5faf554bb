/*
 * Checks that AdNetwork keeps only a weak hold on a full-screen delegate. Events reach a delegate
 * that lives and skip one destroyed before dismissal, and each copy of a delegate has a lifetime
 * of its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/AdNetwork.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {
struct CountingDelegate : FullScreenContentDelegate {
    // The record is shared so it outlives a delegate that the test destroys.
    std::shared_ptr<std::vector<std::string>> heard;
    explicit CountingDelegate(std::shared_ptr<std::vector<std::string>> h) : heard(std::move(h)) {}
    void adWillPresentFullScreenContent() override { heard->push_back("will present"); }
    void adDidDismissFullScreenContent() override { heard->push_back("dismissed"); }
    void adDidFailToPresentFullScreenContent(const AppError&) override { heard->push_back("failed"); }
};
}  // namespace

TEST(AdNetwork, HoldsTheDelegateWeaklyAndNeverCallsOneThatIsGone) {
    test::TestEnvironment env;
    AdNetwork::resetForTesting();
    auto heard = std::make_shared<std::vector<std::string>>();
    const AdNetwork::Ad ad{AdNetwork::Format::interstitial, "unit", 1};

    auto kept = std::make_unique<CountingDelegate>(heard);
    AdNetwork::shared().present(ad, kept.get());
    AdNetwork::shared().dismissDisplayedAd();
    EXPECT_EQ(*heard, (std::vector<std::string>{"will present", "dismissed"}));

    heard->clear();
    auto gone = std::make_unique<CountingDelegate>(heard);
    AdNetwork::shared().present(ad, gone.get());
    gone.reset();
    // The ad is still dismissed and cleared even though no delegate hears it.
    AdNetwork::shared().dismissDisplayedAd();
    EXPECT_EQ(*heard, (std::vector<std::string>{"will present"}));
    EXPECT_FALSE(AdNetwork::shared().displayedAd());

    // A copy of a delegate lives on its own.
    CountingDelegate original(heard);
    // A copy starts its own lifetime rather than sharing the original's, so destroying the copy
    // expires only its own.
    auto copy = std::make_unique<CountingDelegate>(original);
    EXPECT_FALSE(copy->lifetime().expired());
    auto life = copy->lifetime();
    copy.reset();
    EXPECT_TRUE(life.expired());
    EXPECT_FALSE(original.lifetime().expired());
}
