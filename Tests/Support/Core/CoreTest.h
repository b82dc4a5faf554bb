#pragma once
#include <gtest/gtest.h>

#include "TestEnvironment.h"

namespace vireloom::test {

// The fixture of core tests: a fresh world (data folder, stores, shared instances, audio device,
// virtual clock and scheduler set) for each test, in `env`.
class CoreTest : public ::testing::Test {
protected:
    TestEnvironment env;
};

}  // namespace vireloom::test
