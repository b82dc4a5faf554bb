#include "StoreFixtures.h"

#include <fstream>

#include "Platform/RemoteConfigFileSource.h"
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

}  // namespace vireloom::test
