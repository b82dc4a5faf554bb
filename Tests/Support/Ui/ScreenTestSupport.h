#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "Ads/InterstitialAdService.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Support/Core/TestEnvironment.h"

namespace vireloom::test {

// Counts the interstitial requests of screens; none is ever due.
class CountingInterstitials : public InterstitialAdService {
public:
    int requests = 0;
    Observable<bool> showInterstitialIfDue(ViewController*) override {
        ++requests;
        return Observable<bool>::just(false);
    }
};

// Fresh shared remote configuration (from `document`) and state store, the configuration received.
inline bool startStoresWithRemoteConfig(TestEnvironment& env, const std::string& document = "{}") {
    const std::filesystem::path file = env.home / "remote.json";
    std::ofstream(file) << document;
    RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(file)));
    auto& config = RemoteConfigManagerImpl::resetSharedForTesting();
    ModelManagerImpl::resetSharedForTesting();
    const bool received = env.runUntil([&] { return config.didGetConfigValue(); });
    env.advance(0);
    return received;
}

}  // namespace vireloom::test
