#include "StoreFixtures.h"

#include <cstdlib>
#include <fstream>

#include "Platform/RemoteConfigFileSource.h"
#include "Platform/RemoteConfigHttpSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"

namespace vireloom::test {

bool startStoresWithRemoteConfig(TestEnvironment& env, const std::string& document) {
    const std::filesystem::path file = env.home / "remote.json";
    std::ofstream(file) << document;
    RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(file)));
    auto& config = RemoteConfigManagerImpl::resetSharedForTesting();
    ModelManagerImpl::resetSharedForTesting();
    const bool received = env.runUntil([&] { return config.didGetConfigValue(); });
    env.advance(0);
    return received;
}

bool startStoresOverBackend(TestEnvironment& env, const std::string& backendURL) {
    ::setenv("VIRELOOM_SPEECH_BASE_URL", backendURL.c_str(), 1);
    RemoteConfigService::setShared(
        std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigHttpSource>(backendURL + "/remote-config")));
    auto& config = RemoteConfigManagerImpl::shared();
    return env.runUntil([&] { return config.didGetConfigValue(); });
}

}  // namespace vireloom::test
