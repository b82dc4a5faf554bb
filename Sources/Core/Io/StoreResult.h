#pragma once
#include <optional>
#include <string>
#include <utility>

namespace vireloom {

// Why a write to the settings store did not land.
struct StoreError {
    enum class Kind {
        diskFull,   // no room left for the change
        readOnly,   // the store can be read but not written
        io,         // the disk or the file failed
        noStore,    // no store could be opened at all
        unencodable,  // the value has no stored form (nothing was written)
        bookGone,     // the book or chapter to change is no longer in the library
    };
    Kind kind = Kind::io;
    std::string detail;  // what the database said, for the console and support mails
    // The store cannot be written at all (read-only, or none): the change holds in memory for this
    // session, and is lost when the app ends.
    bool held = false;

    // Why a change was not saved and what the person can do, in plain sentences (shown under "Your change
    // was not saved.").
    std::string description() const;
    bool operator==(const StoreError&) const = default;
};

// The outcome of a write: success, or the error that kept it from the store (nothing of it was written).
class StoreResult {
public:
    StoreResult() = default;
    StoreResult(StoreError error) : error_(std::move(error)) {}  // NOLINT: a failure converts implicitly

    bool ok() const { return !error_; }
    // True when the change holds for this session: stored, or held in memory by a store that cannot
    // be written.
    bool holds() const { return !error_ || error_->held; }
    explicit operator bool() const { return ok(); }
    const std::optional<StoreError>& error() const { return error_; }

private:
    std::optional<StoreError> error_;
};

}  // namespace vireloom
