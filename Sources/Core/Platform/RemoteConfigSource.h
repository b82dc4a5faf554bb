#pragma once
#include <optional>
#include <string>

#include "AppError.h"

namespace vireloom {

// Where the remote configuration comes from: one JSON document of key → value.
class RemoteConfigSource {
public:
    virtual ~RemoteConfigSource() = default;
    // Reads the whole document's text (blocking; called off the main thread). On failure returns
    // nothing and fills `error`.
    virtual std::optional<std::string> load(AppError& error) = 0;
    // How often the realtime listener looks for changes, in seconds.
    virtual double pollInterval() const = 0;
};

}  // namespace vireloom
