#pragma once
#include <string>

#include "TestEnvironment.h"

namespace vireloom::test {

// Fresh shared remote configuration (from `document`, written into the test's data folder) and state
// store; true once the configuration has been received.
bool startStoresWithRemoteConfig(TestEnvironment& env, const std::string& document = "{}");

}  // namespace vireloom::test
