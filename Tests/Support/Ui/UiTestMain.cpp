#include <gtest/gtest.h>

#include "AppDelegate/RegisterScreens.h"
#include "Support/Core/FreshWorldListener.h"
#include "Support/TestDefaults.h"
#include "Support/Ui/ScreenWorld.h"
#include "Support/Ui/TimedApplication.h"

// UI tests run inside one QApplication (offscreen in CI, timed for a MainThreadWatch), each in a fresh world.
int main(int argc, char** argv) {
    applyTestDefaults();
    vireloom::test::TimedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    vireloom::registerScreens();  // as the app does when it starts
    vireloom::test::installScreenWorldHooks();
    vireloom::test::giveEveryTestAFreshWorld();
    return RUN_ALL_TESTS();
}
