#pragma once
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"

namespace vireloom::test {

// New settings, remote configuration and state stores, loaded as after the first configuration
// (the state store publishes the library, the reading mode and the built-in noises).
inline void freshStores(TestEnvironment& env) {
    UserDefaultService::resetSharedForTesting();
    RemoteConfigManagerImpl::resetSharedForTesting().didGetConfigPublisher.accept(true);
    ModelManagerImpl::resetSharedForTesting();
    // The library's read runs on the background queue and is published from the main loop once in:
    // a test publishing its own library after this never has it replaced by the stored one.
    env.settleQueues();
}

}  // namespace vireloom::test
