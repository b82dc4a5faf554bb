#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Io/KeyValueStore.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/FileBytes.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A store holding some settings and books, closed.
void makeStore(const fs::path& file) {
    KeyValueStore store(file);
    KeyValueStore::RecordChange books;
    for (int i = 0; i < 40; ++i) books.put.emplace_back("b" + std::to_string(i), std::string(3000, 'a' + i % 26));
    books.entries = {{"countryId", "\"fr\""}};
    ASSERT_TRUE(store.changeRecords(books));
}

}  // namespace

TEST(DamagedStore, AFileThatIsNotAReadableDatabaseIsKeptAsideWholeAndANewStoreIsMade) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"cut short", [](const fs::path& f) { writeBytes(f, test::fileBytes(f).substr(0, 20000)); }},
        {"foreign header", [](const fs::path& f) { writeBytes(f, "This is not a database at all. " + std::string(5000, 'x')); }},
        {"shorter than a header", [](const fs::path& f) { writeBytes(f, "SQLite"); }},
    };
    for (const auto& c : cases) {
        test::TestEnvironment env;
        const fs::path file = env.home / "data" / "settings.sqlite";
        makeStore(file);
        c.damage(file);
        writeBytes(file.string() + "-wal", "a journal that goes with it");
        const std::string damaged = test::fileBytes(file);

        KeyValueStore store(file);
        ASSERT_EQ(store.opening(), KeyValueStore::Opening::setAside) << c.name;
        const fs::path kept = env.home / "data" / "settings.damaged-1700000000.sqlite";
        EXPECT_EQ(store.setAsideFile(), kept) << c.name;
        EXPECT_EQ(test::fileBytes(kept), damaged) << c.name;
        EXPECT_EQ(test::fileBytes(kept.string() + "-wal"), "a journal that goes with it") << c.name;
        // The new store is empty and works.
        EXPECT_TRUE(store.records().empty()) << c.name;
        EXPECT_TRUE(store.setText("countryId", "\"en\"")) << c.name;
        EXPECT_EQ(store.text("countryId"), "\"en\"") << c.name;
    }
}

TEST(DamagedStore, ASecondDamagedFileInTheSameSecondIsKeptBesideTheFirst) {
    test::TestEnvironment env;
    const fs::path file = env.home / "data" / "settings.sqlite";
    fs::create_directories(file.parent_path());
    for (int round = 0; round < 2; ++round) {
        writeBytes(file, "garbage " + std::to_string(round) + std::string(200, 'x'));
        EXPECT_EQ(KeyValueStore(file).opening(), KeyValueStore::Opening::setAside);
    }
    EXPECT_EQ(test::fileBytes(env.home / "data" / "settings.damaged-1700000000.sqlite").substr(0, 9), "garbage 0");
    EXPECT_EQ(test::fileBytes(env.home / "data" / "settings.damaged-1700000000-2.sqlite").substr(0, 9), "garbage 1");
}

TEST(DamagedStore, AnIntactStoreOpensAsUsualAndTheAppStartsFreshOverADamagedOne) {
    test::TestEnvironment env;
    const fs::path intact = env.home / "intact" / "settings.sqlite";
    makeStore(intact);
    KeyValueStore reopened(intact);
    EXPECT_EQ(reopened.opening(), KeyValueStore::Opening::opened);
    EXPECT_EQ(reopened.records().size(), 40u);

    const fs::path file = env.home / "settings.sqlite";
    fs::remove(file);
    writeBytes(file, "not a database" + std::string(5000, 'x'));
    auto& settings = UserDefaultService::resetSharedForTesting();
    EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::setAside);
    EXPECT_TRUE(settings.library().empty());
    EXPECT_TRUE(settings.isFirstLaunch());
    EXPECT_EQ(test::fileBytes(env.home / "settings.damaged-1700000000.sqlite").substr(0, 14), "not a database");
}
