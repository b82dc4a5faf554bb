#include <gtest/gtest.h>

#include "TestDefaults.h"

int main(int argc, char** argv) {
    applyTestDefaults();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
