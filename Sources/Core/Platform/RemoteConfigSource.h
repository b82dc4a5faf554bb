#pragma once
#include <functional>
#include <optional>
#include <string>

#include "AppError.h"

namespace vireloom {

// Where the remote configuration comes from: one JSON document of key → value.
class RemoteConfigSource {
public:
    // The whole document's text; or nothing, and `error` says why.
    using Loaded = std::function<void(std::optional<std::string> text, AppError error)>;

    virtual ~RemoteConfigSource() = default;
    // Reads the document and calls `done` once, never on the main thread: a read that does not
    // wait (a local file) calls it before returning, a read over the network when the reply has
    // arrived, on the utility queue. Called off the main thread; it never holds its caller's queue
    // while a server takes its time.
    virtual void load(Loaded done) = 0;
    // How often the realtime listener looks for changes, in seconds.
    virtual double pollInterval() const = 0;
};

}  // namespace vireloom
