#pragma once
#include <gtest/gtest.h>

#include "Support/Core/TestEnvironment.h"

namespace vireloom::test {

// The fixture of screen tests: a fresh world for each test in `env` (see TestEnvironment), with
// animations jumping to their end and no window left from an earlier test (see ScreenWorld).
class ScreenTest : public ::testing::Test {
protected:
    TestEnvironment env;
};

}  // namespace vireloom::test
