/*
 * Test helpers around the app's stores: starting the shared configuration and store services,
 * reading one value straight from a database file, collecting failed settings writes, and damaging
 * store files in set ways. The damaging helpers read the whole file into memory and locate their
 * bytes by SQLite's file format: they ask SQLite for the page size and index root page, then parse
 * the page header, cell pointers and record headers by hand. They then write the changed bytes
 * back over the file, so it must be closed while they run.
 */
#include "StoreFixtures.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>

#include "FileBytes.h"

#include "Models/BookModel.h"
#include "Models/JsonCoding.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Platform/RemoteConfigHttpSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

namespace vireloom::test {

bool startStoresWithRemoteConfig(TestEnvironment& env, const std::string& document) {
    const std::filesystem::path file = env.home / "remote.json";
    // The document is written before the service is made from the file, so its first load reads
    // it.
    std::ofstream(file) << document;
    RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(file)));
    auto& config = RemoteConfigManagerImpl::resetSharedForTesting();
    ModelManagerImpl::resetSharedForTesting();
    const bool received = env.runUntil([&] { return config.didGetConfigValue(); });
    // The stored state that the configuration loads (read off the main thread) is in.
    return env.settleQueues() && received;
}

std::string firstColumn(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string out;
    sqlite3_stmt* stmt = nullptr;
    // The handle is closed below in every case, since SQLite may return one even when the open
    // fails. Finalizing or closing a null pointer does nothing.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

std::vector<StoreError> failedWrites(UserDefaultService& settings, const std::function<void()>& writes) {
    // Published on the writer's thread.
    auto published = std::make_shared<std::pair<std::mutex, std::vector<StoreError>>>();
    {
        // The subscription ends when the bag leaves this block, before the list is read, so no
        // error is added while it is copied.
        DisposeBag bag;
        settings.writeFailedPublisher
            .subscribe([published](const StoreError& error) {
                std::lock_guard lock(published->first);
                published->second.push_back(error);
            })
            .disposed(bag);
        writes();
        // Called while still subscribed, so failures of the queued writes that land here are
        // collected.
        settings.flushLibraryWrites();
    }
    std::lock_guard lock(published->first);
    return published->second;
}

bool startStoresOverBackend(TestEnvironment& env, const std::string& backendURL) {
    ::setenv("VIRELOOM_SPEECH_BASE_URL", backendURL.c_str(), 1);
    RemoteConfigService::setShared(
        std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigHttpSource>(backendURL + "/remote-config")));
    auto& config = RemoteConfigManagerImpl::shared();
    // Unlike startStoresWithRemoteConfig, the managers are not reset and the queues are not
    // settled; only the arrival of the configuration is awaited.
    return env.runUntil([&] { return config.didGetConfigValue(); });
}

namespace {

// SQLite's variable-length integer at `at`, and where it ends.
std::uint64_t readVarint(const std::string& bytes, std::size_t& at) {
    std::uint64_t value = 0;
    // Reads a SQLite varint: while the top bit is set, each of up to eight bytes gives seven bits,
    // and a ninth byte gives all eight. For example, 0x81 0x00 reads as 128 and leaves `at` two
    // bytes further on.
    for (int i = 0; i < 9 && at < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        if (i == 8) return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) break;
    }
    return value;
}

// The page size and the root page of the index `index`, read by SQLite.
std::pair<std::size_t, std::size_t> indexPage(const std::filesystem::path& file, const std::string& index) {
    sqlite3* db = nullptr;
    std::pair<std::size_t, std::size_t> found{0, 0};
    // Stays {0, 0} when the file cannot be opened or has no such index, which damageIndex turns
    // into false.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT (SELECT page_size FROM pragma_page_size), rootpage FROM sqlite_master WHERE name = ?1",
                               -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(stmt, 1, index.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            found = {static_cast<std::size_t>(sqlite3_column_int64(stmt, 0)), static_cast<std::size_t>(sqlite3_column_int64(stmt, 1))};
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return found;
}

}  // namespace

bool damageSettingsIndex(const std::filesystem::path& file) { return damageIndex(file, "sqlite_autoindex_settings_values_1"); }

bool damageIndex(const std::filesystem::path& file, const std::string& index) {
    const auto [pageSize, root] = indexPage(file, index);
    std::string bytes = fileBytes(file);
    // Pages are numbered from 1: with 4096-byte pages, root 3 starts at byte 8192. Page 1 also
    // holds the file header, which shifts its layout, so it is rejected.
    if (pageSize == 0 || root < 2 || bytes.size() < root * pageSize) return false;
    const std::size_t page = (root - 1) * pageSize;
    // 0x0A is SQLite's leaf index page type; an interior page would mean the index spans several
    // pages.
    if (bytes[page] != 0x0A) return false;  // one leaf page of an index holds every entry
    const auto u16 = [&](std::size_t at) {
        // Reads a big-endian 16-bit value, as SQLite stores its page header fields.
        return static_cast<std::size_t>((static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]));
    };
    // The cell count sits at byte 3 of the leaf page header, and the cell pointers follow its
    // eight bytes.
    const std::size_t cells = u16(page + 3);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        std::size_t at = page + u16(page + 8 + 2 * cell);
        readVarint(bytes, at);  // the payload's size
        const std::size_t record = at;
        // The header-size varint counts itself, so the header's end is measured from the start of
        // the record.
        const std::size_t headerEnd = record + readVarint(bytes, at);
        const std::uint64_t keyType = readVarint(bytes, at);
        const std::size_t rowidTypeAt = at;
        const std::uint64_t rowidType = readVarint(bytes, at);
        // Requires exactly two columns, the key and the row id, with the key's serial type at
        // least 13; otherwise the layout is not the expected one.
        if (at != headerEnd || keyType < 13) return false;
        // Text of serial type N holds (N-13)/2 bytes. Type 23 gives a 5-byte key, so the row id
        // starts 5 bytes past the header's end.
        const std::size_t rowidAt = headerEnd + (keyType - 13) / 2;
        // The row id as stored: the constant 1 becomes 0, a stored one gets its top bits changed; no
        // row has either id.
        if (rowidType == 9) bytes[rowidTypeAt] = 8;
        else if (rowidType >= 1 && rowidType <= 6) bytes[rowidAt] = static_cast<char>(bytes[rowidAt] ^ 0x40);
        else return false;
    }
    // The file is rewritten only after every cell was changed; any earlier false leaves it
    // untouched.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

bool zeroPageHolding(const std::filesystem::path& file, const std::string& marker) {
    const std::string bytes = fileBytes(file);
    const auto at = bytes.find(marker);
    if (at == std::string::npos) return false;
    // Pages are taken as 4096 bytes here: a marker at byte 10000 zeroes bytes 8192 to 12287.
    constexpr std::size_t page = 4096;
    // Opened for reading as well, so the file is not truncated and only that page changes.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at / page * page));
    out << std::string(page, '\0');
    return static_cast<bool>(out.flush());
}

bool putBookRow(sqlite3* db, const BookModel& book) {
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO books (id, json) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET json = excluded.json",
                       -1, &put, nullptr);
    const auto text = encodeJsonText(book);
    // A failed prepare leaves `put` null, and a failed encoding leaves `text` empty; either way
    // the row is not written and the function returns false.
    bool done = put && text;
    if (done) {
        sqlite3_bind_text(put, 1, book.id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(put, 2, text->c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite copy both strings when they are bound, before the step
        // runs.
        done = sqlite3_step(put) == SQLITE_DONE;
    }
    sqlite3_finalize(put);
    return done;
}

}  // namespace vireloom::test
