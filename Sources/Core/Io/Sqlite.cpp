/*
 * Small helpers over the SQLite C API for the store's opening code.
 */
#include "Sqlite.h"

#include <sqlite3.h>

namespace vireloom {

// A failed prepare leaves stmt_ null, which operator bool reports and finalize accepts.
Statement::Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string_view columnView(sqlite3_stmt* stmt, int column) {
    auto data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // A null text, as for a NULL column, gives an empty view.
    return std::string_view(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

std::string columnText(sqlite3_stmt* stmt, int column) { return std::string(columnView(stmt, column)); }

bool unreadable(int code) {
    // Extended codes keep the primary code in their low byte, so SQLITE_CORRUPT_VTAB counts as
    // SQLITE_CORRUPT.
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

void keepFromCheckpoint(sqlite3* db) { sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

bool readAlone(sqlite3* db) {
    keepFromCheckpoint(db);
    return sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA query_only=1", nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace vireloom
