#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Io/DataFolderLock.h"
#include "Io/ProcessStart.h"
#include "Support/Core/CoreTest.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/SmallDisk.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

// How this process holds `file` open: O_RDONLY, O_WRONLY or O_RDWR; nullopt when it does not.
std::optional<int> openMode(const fs::path& file) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) != file) continue;
        const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFL);
        if (flags >= 0) return flags & O_ACCMODE;
    }
    return std::nullopt;
}

}  // namespace

using DataFolderLockTest = test::CoreTest;

// The lock is taken through a descriptor open for writing wherever the lock file can be written: on NFS
// and SMB an exclusive flock needs one. Only a lock file this user may only read is held read-only, and a
// folder this user cannot write that has no lock file needs none, and gets none.
TEST_F(DataFolderLockTest, IsOpenForWritingWhereItCanBeAndReadOnlyOnlyWhereItCannot) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& lockFile)> make;
        bool unwritableFolder;
        std::optional<int> mode;  // how the lock file is held; nullopt: no lock at all
    };
    const Case cases[] = {
        {"a new folder", [](const fs::path&) {}, false, O_RDWR},
        {"a lock file left by an earlier start", [](const fs::path& f) { std::ofstream{f}.close(); }, false, O_RDWR},
        {"a folder and a lock file this user may only read",
         [](const fs::path& f) {
             std::ofstream{f}.close();
             fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         true, O_RDONLY},
        {"a folder this user may only read, without a lock file", [](const fs::path&) {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = env.home / "data";
        fs::remove_all(folder);
        fs::create_directory(folder);
        const fs::path lockFile = folder / DataFolderLock::fileName;
        c.make(lockFile);

        std::optional<test::UnwritableFolder> unwritable;
        if (c.unwritableFolder) unwritable.emplace(folder);
        DataFolderLock lock(folder);
        unwritable.reset();

        EXPECT_EQ(lock.held(), c.mode.has_value()) << lock.problem();
        EXPECT_FALSE(lock.takenByAnother());
        EXPECT_EQ(lock.problem(), "");
        EXPECT_EQ(openMode(lockFile), c.mode);
        EXPECT_EQ(lock.readOnlyFolder(), !c.mode);
        if (c.mode) {
            EXPECT_TRUE(DataFolderLock(folder).takenByAnother()) << "a second lock over the folder did not see it held";
        } else {
            EXPECT_FALSE(fs::exists(lockFile)) << "a lock file was made in a folder this user cannot write";
        }
    }
}

// A start may wait for the holder of its folder to end: it takes the lock the moment the holder lets it
// go, and gives up, holding nothing, when the limit passes first. A lock on its own open of the file is
// another holder as a process is.
TEST_F(DataFolderLockTest, AWaitTakesTheFolderOnceItsHolderLetsGoAndGivesUpAtItsLimit) {
    const fs::path folder = env.home / "data";
    auto holder = std::make_unique<DataFolderLock>(folder);
    ASSERT_TRUE(holder->held());

    DataFolderLock waiting(folder);
    ASSERT_TRUE(waiting.takenByAnother());
    EXPECT_FALSE(waiting.waitForHolder(std::chrono::milliseconds(1)));
    EXPECT_FALSE(waiting.held());
    EXPECT_TRUE(waiting.takenByAnother());

    std::thread ending([&] { holder.reset(); });
    EXPECT_TRUE(waiting.waitForHolder(std::chrono::minutes(2)));
    ending.join();
    EXPECT_TRUE(waiting.held());
    EXPECT_FALSE(waiting.takenByAnother());
    EXPECT_TRUE(DataFolderLock(folder).takenByAnother());
}

// A wait may also end on what the holder says meanwhile: it gives up, holding nothing, once its question
// says no while the holder still holds the folder; when the holder let go just before (its word gone with
// it), the folder is taken rather than given up.
TEST_F(DataFolderLockTest, AWaitThatItsQuestionEndsGivesUpUnlessTheHolderHasLetGoMeanwhile) {
    const fs::path folder = env.home / "data";
    auto holder = std::make_unique<DataFolderLock>(folder);
    ASSERT_TRUE(holder->held());
    DataFolderLock waiting(folder);
    ASSERT_TRUE(waiting.takenByAnother());

    int asked = 0;
    EXPECT_FALSE(waiting.waitForHolder(std::chrono::minutes(2), [&] { return ++asked < 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(waiting.held());
    EXPECT_TRUE(waiting.takenByAnother());

    EXPECT_TRUE(waiting.waitForHolder(std::chrono::minutes(2), [&] {
        holder.reset();
        return false;
    }));
    EXPECT_TRUE(waiting.held());
    EXPECT_FALSE(waiting.takenByAnother());
    EXPECT_TRUE(DataFolderLock(folder).takenByAnother());
}

// The holder says in the lock file whether it runs or is ending, and a later start believes only the word
// of a process that still runs: a killed holder's word stays in the file after its lock has gone.
TEST_F(DataFolderLockTest, ALaterStartReadsWhetherTheHolderRunsOrEndsAndTrustsOnlyALiveHoldersWord) {
    const fs::path folder = env.home / "data";
    const fs::path lockFile = folder / DataFolderLock::fileName;
    auto holder = std::make_unique<DataFolderLock>(folder);
    ASSERT_TRUE(holder->held());
    EXPECT_EQ(DataFolderLock(folder).holder(), DataFolderLock::Holder::running);
    holder->markEnding();
    EXPECT_EQ(DataFolderLock(folder).holder(), DataFolderLock::Holder::ending);

    // Words written over the holder's, as a holder that is gone left them.
    const std::string self = std::to_string(::getpid());
    const std::string start = processStart(::getpid());
    ASSERT_FALSE(start.empty());
    struct Case {
        const char* name;
        std::string text;
        DataFolderLock::Holder read;
    };
    const Case cases[] = {
        {"this process's own word, for a check of the reading", self + " " + start + " ending\n", DataFolderLock::Holder::ending},
        {"nothing said", "", DataFolderLock::Holder::silent},
        {"half a line", self + " " + start + " run", DataFolderLock::Holder::unknown},
        {"a number no process has", "2000000000 " + start + " ending\n", DataFolderLock::Holder::unknown},
        {"a number now another process's", self + " 1" + start + " ending\n", DataFolderLock::Holder::unknown},
        {"a word it does not know", self + " " + start + " resting\n", DataFolderLock::Holder::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(lockFile, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(DataFolderLock(folder).holder(), c.read);
    }
    // A holder that lets go while its process goes on leaves no word; the next holder says its own.
    holder.reset();
    EXPECT_EQ(fs::file_size(lockFile), 0u);
    DataFolderLock next(folder);
    ASSERT_TRUE(next.held());
    EXPECT_EQ(DataFolderLock(folder).holder(), DataFolderLock::Holder::running);
}

// A disk with no free inode takes no new lock file: a newcomer's folder there cannot be locked, for want of
// room, as on a full disk (and a quota used up), and nothing is made in it. A folder that has its lock
// file already needs no inode to lock it.
TEST_F(DataFolderLockTest, ALockFileThatADiskWithNoFreeInodeCannotMakeIsToldAsAFullDisk) {
    const test::SmallDisk small(env.home / "disk", "size=1m,nr_inodes=16");
    if (!small.mounted) GTEST_SKIP() << "no small disk can be mounted here (needs root)";
    const fs::path newcomer = small.at / "newcomer";
    const fs::path returning = small.at / "returning";
    fs::create_directory(newcomer);
    DataFolderLock(returning).held();
    ASSERT_TRUE(fs::exists(returning / DataFolderLock::fileName));
    ASSERT_FALSE(small.takeEveryInode().empty());

    const DataFolderLock refused(newcomer);
    EXPECT_FALSE(refused.held());
    EXPECT_FALSE(refused.takenByAnother());
    EXPECT_FALSE(refused.readOnlyFolder());
    EXPECT_TRUE(refused.diskFull()) << refused.problem();
    EXPECT_TRUE(fs::is_empty(newcomer));

    const DataFolderLock held(returning);
    EXPECT_TRUE(held.held()) << held.problem();
    EXPECT_FALSE(held.diskFull());
}
