#include <gtest/gtest.h>

#include <QApplication>

#include "Support/TestDefaults.h"

// UI tests run inside one QApplication (offscreen in CI).
int main(int argc, char** argv) {
    applyTestDefaults();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
