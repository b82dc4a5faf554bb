#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "Io/StoreFileOps.h"
#include "Services/AudioFileService.h"
#include "Support/Core/FileBytes.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/PowerCut.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Core/WriterProcess.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {
std::vector<unsigned char> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The names in `folder`.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}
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

// Run by the test below in a child process, over the data folder it was given: saves a chapter's audio
// (as Generate Audio and the tour's recording do) and stops itself once the file is written, before the
// rename that names it.
TEST(AudioFileServiceChild, DISABLED_SavesAChapterAndStopsBeforeItsRename) {
    struct StopBeforeRename : StoreFileOps {
        bool rename(const fs::path& from, const fs::path& to) override {
            std::FILE* out = ::fdopen(std::atoi(std::getenv("VIRELOOM_CHILD_FD")), "w");
            std::fprintf(out, "written %s\n", from.filename().c_str());
            std::fflush(out);
            ::raise(SIGSTOP);
            return StoreFileOps::rename(from, to);
        }
    } ops;
    ::setenv("VIRELOOM_HOME", std::getenv("VIRELOOM_CHILD_FOLDER"), 1);
    AudioFileService(ops).saveAudio(std::vector<unsigned char>(256 * 1024, 9), "book_chapter");
}

// An app killed between an audio file's write and its rename leaves the file being written; the next
// launch removes it, and only it: the chapters' files stay.
TEST(AudioFileService, AKillBetweenAnAudioFilesWriteAndItsRenameLeavesNothingAfterTheNextLaunch) {
    test::TestEnvironment env;
    auto& store = AudioFileService::shared();
    ASSERT_TRUE(store.saveAudio(bytes("kept"), "other_chapter"));
    const fs::path folder = *store.audioFolderURL();

    test::WriterProcess child("AudioFileServiceChild.DISABLED_SavesAChapterAndStopsBeforeItsRename", env.home);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForStop()) << "the child ended before its rename";
    const std::string said = child.next();
    child.kill();
    ASSERT_TRUE(said.starts_with("written .book_chapter.")) << said;
    const std::string left = said.substr(8, said.size() - 9);
    ASSERT_EQ(namesIn(folder), (std::set<std::string>{"other_chapter", left}));
    ASSERT_EQ(fs::file_size(folder / left), 256u * 1024);

    store.removeLeftWrites();
    ASSERT_TRUE(env.settle());
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"other_chapter"});
    EXPECT_EQ(store.readAudio("other_chapter"), bytes("kept"));
}

// A power cut at any point of a save leaves the chapter's file as it was before, or the new one whole;
// once the save has returned, the new one. The cut after the last point is the one a second save's first
// point brings.
TEST(AudioFileService, APowerCutAtAnyPointOfASaveLeavesTheOldFileOrTheNewOneAndTheNewOneOnceSaved) {
    test::TestEnvironment env;
    auto& store = AudioFileService::shared();
    ASSERT_TRUE(store.saveAudio(bytes("old"), "b_c"));
    const fs::path folder = *store.audioFolderURL(), image = env.home / "image";
    int points = 0;
    {
        test::PowerCut counting(folder, 0, test::PowerCut::Kind::dropped, image);
        ASSERT_TRUE(AudioFileService(counting.ops()).saveAudio(bytes("new"), "b_c"));
        points = counting.points();
    }
    ASSERT_GE(points, 3) << "the file's sync, its rename and the folder's sync";
    for (int at = 1; at <= points + 1; ++at) {
        SCOPED_TRACE("cut at point " + std::to_string(at) + " of " + std::to_string(points));
        ASSERT_TRUE(store.saveAudio(bytes("old"), "b_c"));
        test::PowerCut power(folder, at, test::PowerCut::Kind::dropped, image);
        const AudioFileService watched(power.ops());
        const bool saved = static_cast<bool>(watched.saveAudio(bytes("new"), "b_c"));
        if (at > points) watched.saveAudio(bytes("newer"), "b_c");
        ASSERT_TRUE(power.cut());
        ASSERT_TRUE(fs::exists(image / "b_c"));
        const std::string kept = test::fileBytes(image / "b_c");
        if (at > points) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(kept, "new");
        } else {
            EXPECT_TRUE(kept == "old" || kept == "new") << kept;
        }
    }
}
