#pragma once
#include <functional>
#include <optional>
#include <string>

#include "Platform/AppError.h"
#include "Platform/HttpResponse.h"

namespace vireloom {

// The backend's token request. No state; every operation is static. Completions run once on the
// main queue.
class APIClient {
public:
    using TokenCompletion = std::function<void(std::optional<std::string> token, std::optional<AppError> error)>;

    // GET <apiBaseURL>/api/v1/auth/access-token with only "X-Device-Id". A base that does not
    // form an allowed URL gives ("Invalid URL", 400) without a request.
    static void fetchAccessToken(const std::string& clientId, TokenCompletion completion);
    // The token of a reply object with a text "access_token" (whatever the status), the client's
    // failure unchanged, or ("Invalid response format", 500).
    static void parseAccessTokenResponse(const HttpResponse& response, const TokenCompletion& completion);
};

}  // namespace vireloom
