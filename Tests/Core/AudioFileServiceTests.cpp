#include <gtest/gtest.h>

#include <fstream>

#include "Services/AudioFileService.h"
#include "Support/Core/FileFaults.h"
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

TEST(AudioFileService, AWriteThatFailsKeepsTheOldAudioAndLeavesNoTemporaryFile) {
    struct Case {
        const char* fault;
        bool oldAudio;
        StoreError::Kind why;
    } cases[] = {{"unwritable folder", false, StoreError::Kind::io},
                 {"unwritable folder", true, StoreError::Kind::io},
                 {"short write", true, StoreError::Kind::diskFull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.oldAudio ? ", old audio" : ", no audio"));
        test::TestEnvironment env;
        auto& store = AudioFileService::shared();
        store.createAudioFolderIfNeeded();
        const fs::path folder = *store.audioFolderURL();
        if (c.oldAudio) {
            ASSERT_TRUE(store.saveAudio(bytes("old"), "b_c"));
        }
        const std::vector<unsigned char> fresh(64 * 1024, 7);
        test::ConsoleCapture console;
        StoreResult saved;
        if (std::string(c.fault) == "short write") {
            test::FileSizeLimit limit(1000);
            saved = store.saveAudio(fresh, "b_c");
        } else {
            test::UnwritableFolder readOnly(folder);
            saved = store.saveAudio(fresh, "b_c");
        }
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error()->kind, c.why);
        EXPECT_TRUE(console.contains("❌ Failed to save audio: ")) << console.text();
        EXPECT_FALSE(console.contains("✅ Audio saved")) << console.text();
        if (c.oldAudio) {
            EXPECT_EQ(store.readAudio("b_c"), bytes("old"));
        } else {
            EXPECT_FALSE(fs::exists(folder / "b_c"));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), c.oldAudio ? 1 : 0);
    }
}
