#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestEnvironment.h"

struct sqlite3;

namespace vireloom {
struct BookModel;
struct StoreError;
class UserDefaultService;
}

namespace vireloom::test {

// Fresh shared remote configuration (from `document`, written into the test's data folder) and state
// store; true once the configuration has been received and the stored state it loads is in.
bool startStoresWithRemoteConfig(TestEnvironment& env, const std::string& document = "{}");

// The shared stores over the remote configuration that `backendURL` (a started local backend) serves,
// its speech service polled there too; true once the configuration has been received.
bool startStoresOverBackend(TestEnvironment& env, const std::string& backendURL);

// Damages the settings index of the closed store `file` the way a few flipped bits can: every entry of
// its (one-page) index points at a row that is not there. SQLite opens the file and PRAGMA quick_check
// says "ok", while PRAGMA integrity_check fails and a look-up by key fails with SQLITE_CORRUPT; a scan
// of the table still reads every row. False when the file is not laid out as expected.
bool damageSettingsIndex(const std::filesystem::path& file);
// The same for the index `index` (by its name in sqlite_master, one leaf page) of the closed store `file`.
bool damageIndex(const std::filesystem::path& file, const std::string& index);

// Zeroes the page of `file` that holds `marker` (its first place), as a failing disk would under an open
// store; false when the marker is not there.
bool zeroPageHolding(const std::filesystem::path& file, const std::string& marker);

// The first column of the first row SQLite answers for `sql` on `file` (opened read-only); empty when none.
std::string firstColumn(const std::filesystem::path& file, const char* sql);

// The failed writes `settings` publishes while `writes` runs and the writes it queued land, in order.
std::vector<StoreError> failedWrites(UserDefaultService& settings, const std::function<void()>& writes);

// Writes the book's row (added, or replaced in place) through `db`, a connection of the test's own
// behind the store's back; false when it cannot.
bool putBookRow(sqlite3* db, const BookModel& book);

}  // namespace vireloom::test
