#pragma once
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/AppError.h"

namespace vireloom {

// What a request ended with: an HTTP reply of any status (no status is treated as a failure), or a
// failure of the transfer itself, which then carries only `error` (HttpError codes).
struct HttpResponse {
    int status = 0;  // 0: no HTTP reply
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in arrival order
    std::string body;                                          // empty: no body bytes arrived
    std::size_t bodySize = 0;  // body bytes received, also when they went to the request's file
    std::string url;                                           // the URL that answered, after redirects
    std::optional<AppError> error;

    bool failed() const { return error.has_value(); }
    bool hasBody() const { return !body.empty() || bodySize > 0; }
    // The first header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
    // The body as JSON (any value, a bare string or number too). Gives the transfer's failure, or
    // HttpError::cannotDecode() when the body is not JSON, and leaves `out` untouched then.
    std::optional<AppError> parseJson(nlohmann::json& out) const;
};

}  // namespace vireloom
