#pragma once
#include <string>

#include "TestEnvironment.h"

namespace vireloom::test {

// Fresh shared remote configuration (from `document`, written into the test's data folder) and state
// store; true once the configuration has been received.
bool startStoresWithRemoteConfig(TestEnvironment& env, const std::string& document = "{}");

// The shared stores over the remote configuration that `backendURL` (a started local backend) serves,
// its speech service polled there too; true once the configuration has been received.
bool startStoresOverBackend(TestEnvironment& env, const std::string& backendURL);

}  // namespace vireloom::test
