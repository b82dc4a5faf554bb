/*
 * Checks that loadSettingModels keeps rows in file order, drops the whole list when any row lacks
 * a field, and prints a console line only for that case, never for a missing file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Io/Bundle.h"
#include "Models/SettingModel.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

TEST(SettingRows, DecodeInFileOrderAndAnIncompleteRowDropsTheWholeList) {
    test::TestEnvironment env;
    {
        // An empty id still makes a complete row, so this row decodes as it is.
        std::ofstream(env.home / "rows.json") << R"([{"id": "1", "name": "A", "thumb": "a"}, {"id": "", "name": "B", "thumb": "b"}])";
        // The only row has no "thumb".
        std::ofstream(env.home / "broken.json") << R"([{"id": "1", "name": "A"}])";
    }
    Bundle bundle(env.home);
    EXPECT_EQ(loadSettingModels(bundle, "rows"),
              (std::vector<SettingModel>{{"1", "A", "a"}, {"", "B", "b"}}));
    test::ConsoleCapture console;
    EXPECT_EQ(loadSettingModels(bundle, "broken"), std::nullopt);
    EXPECT_TRUE(console.contains("Setting rows \"broken\"")) << console.text();
    EXPECT_EQ(loadSettingModels(bundle, "missing"), std::nullopt);
    EXPECT_TRUE(console.lines().size() == 1) << "a missing file prints nothing";
}
