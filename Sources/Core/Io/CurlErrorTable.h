#pragma once
#include <string>

#include "Platform/AppError.h"

namespace vireloom {

// What a person reads when a transfer fails: curl's result code mapped onto the URL-loading error
// the phone gives for the same cause, with its code and sentence ("The request timed out.",
// "Could not connect to the server.", ...). A cause without a counterpart keeps curl's own text
// under the unknown code.
class CurlErrorTable {
public:
    // `online`: whether the machine has a network besides loopback; without one, a host that cannot
    // be found or reached reads as the offline error.
    static AppError errorFor(int curlCode, const std::string& curlText, bool online);
    // For a transfer to `url`: a loopback host needs no network; any other is offline when this
    // machine has no network interface up besides loopback.
    static AppError errorForTransfer(int curlCode, const std::string& curlText, const std::string& url);
    static bool hasNetwork();
};

}  // namespace vireloom
