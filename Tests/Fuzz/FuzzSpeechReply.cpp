// The speech service's replies and the access-token reply, as their handlers read them.
#include "FuzzSupport.h"
#include "Models/ReplicateResponse.h"
#include "Network/APIClient.h"

using namespace vireloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = fuzz::text(data, size);
    fuzz::decodeAndRoundTrip<ReplicateResponse>(body);
    // A 200 reply carrying the fuzzed text as its body.
    HttpResponse reply;
    reply.status = 200;
    reply.body.assign(body);
    int calls = 0;
    // The callback must run before the call returns, and it must hand over exactly one of a token
    // or an error, never both and never neither.
    APIClient::parseAccessTokenResponse(reply, [&](std::optional<std::string> token, std::optional<AppError> error) {
        if (token.has_value() == error.has_value()) std::abort();
        ++calls;
    });
    if (calls != 1) std::abort();
    return 0;
}
