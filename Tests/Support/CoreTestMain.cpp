/*
 * Sets the headless defaults before Google Test parses arguments, then gives every test a fresh
 * world.
 */
#include <gtest/gtest.h>

#include "Support/Core/FreshWorldListener.h"
#include "TestDefaults.h"

int main(int argc, char** argv) {
    applyTestDefaults();
    ::testing::InitGoogleTest(&argc, argv);
    vireloom::test::giveEveryTestAFreshWorld();
    return RUN_ALL_TESTS();
}
