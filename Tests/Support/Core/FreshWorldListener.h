#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "TestEnvironment.h"

namespace vireloom::test {

// Gives every test of the binary its own world (a TestEnvironment made before the test's fixture
// and ended after it), so even a test that declares none starts clean and leaves nothing behind.
class FreshWorldListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { world_ = std::make_unique<TestEnvironment>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { world_.reset(); }

private:
    std::unique_ptr<TestEnvironment> world_;
};

// Installs the listener; the test mains call it after InitGoogleTest.
inline void giveEveryTestAFreshWorld() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWorldListener());
}

}  // namespace vireloom::test
