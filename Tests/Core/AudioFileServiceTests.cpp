#include <gtest/gtest.h>

#include <fstream>

#include "Services/AudioFileService.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {
std::vector<unsigned char> bytes(const std::string& s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(AudioFileService, SavingTwiceKeepsTheSecondDataAndCreatesTheFolderOnce) {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    auto& store = AudioFileService::shared();
    store.saveAudio(bytes("first"), "b1_c1");
    store.saveAudio(bytes("second"), "b1_c1");
    EXPECT_EQ(store.readAudio("b1_c1"), bytes("second"));
    auto lines = console.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("✅ Created audio folder at: "); }), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("✅ Audio saved at: "); }), 2);
    EXPECT_EQ(fs::path(*store.audioFolderURL()), env.home / "Documents" / ".HideAudio");

    store.deleteAudio("b1_c1");
    EXPECT_TRUE(console.contains("🗑️ Deleted audio: b1_c1"));
    EXPECT_FALSE(store.readAudio("b1_c1"));
    EXPECT_TRUE(console.contains("❌ No audio found at: " + (env.home / "Documents" / ".HideAudio" / "b1_c1").string()));
    store.deleteAudio("b1_c1");
    EXPECT_TRUE(console.contains("❌ Audio file does not exist at: "));
}

TEST(AudioFileService, NamesThatLeaveTheFolderTouchNothing) {
    test::TestEnvironment env;
    auto& store = AudioFileService::shared();
    fs::create_directories(env.home / "Documents");
    std::ofstream(env.home / "Documents" / "x") << "keep";  // a neighbour outside the audio folder
    for (std::string name : {"../x", "a/b", "..", ".", ""}) {
        store.saveAudio(bytes("evil"), name);
        store.deleteAudio(name);
        EXPECT_FALSE(store.readAudio(name)) << name;
    }
    std::ifstream in(env.home / "Documents" / "x");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    EXPECT_FALSE(fs::exists(env.home / "Documents" / ".HideAudio" / "a"));
}

TEST(AudioFileService, AFailedWriteKeepsTheOldAudio) {
    test::TestEnvironment env;
    auto& store = AudioFileService::shared();
    store.saveAudio(bytes("old"), "b_c");
    // A folder where the temporary file would go makes the write fail.
    fs::create_directory(env.home / "Documents" / ".HideAudio" / "b_c.partial");
    test::ConsoleCapture console;
    store.saveAudio(bytes("new"), "b_c");
    EXPECT_TRUE(console.contains("❌ Failed to save audio: "));
    EXPECT_EQ(store.readAudio("b_c"), bytes("old"));
}
