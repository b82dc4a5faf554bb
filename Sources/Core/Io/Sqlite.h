#pragma once
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vireloom {

// How long a store's connection waits for a lock another one holds.
constexpr int storeBusyTimeoutMs = 5000;

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    // Binds a copy of `text`.
    void bind(int index, const std::string& text);

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The column's text, valid until the statement steps again.
std::string_view columnView(sqlite3_stmt* stmt, int column);
std::string columnText(sqlite3_stmt* stmt, int column);

// True for the errors of a file that is not a readable database.
bool unreadable(int code);

// Keeps the connection from copying its log into the file when it closes: what it read stays as it was.
void keepFromCheckpoint(sqlite3* db);

// Makes a connection opened for writing one that only reads, and holds the file alone: the log is
// read into its own memory, no index is made beside the file, nothing is written and nothing copied
// back at close. False when SQLite refuses.
bool readAlone(sqlite3* db);

}  // namespace vireloom
