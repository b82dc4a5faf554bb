/*
 * Turns a failed curl transfer into the app's error for the same cause. errorForTransfer only
 * looks at the network for the three codes that mean a host could not be found or reached. For
 * those it takes a loopback URL, or a machine with some interface up, as online. errorFor then
 * picks between the online error and the offline one.
 */
#include "CurlErrorTable.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include "HttpError.h"

namespace vireloom {

AppError CurlErrorTable::errorFor(int curlCode, const std::string& curlText, bool online) {
    switch (curlCode) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::timedOut();
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return online ? HttpError::cannotFindHost() : HttpError::notConnectedToInternet();
    case CURLE_COULDNT_CONNECT:
        return online ? HttpError::cannotConnect() : HttpError::notConnectedToInternet();
    default:
        return HttpError::transport(curlText);
    }
}

AppError CurlErrorTable::errorForTransfer(int curlCode, const std::string& curlText, const std::string& url) {
    // For any other code the network state cannot change the answer, so the interface scan is
    // skipped.
    const bool reachability = curlCode == CURLE_COULDNT_RESOLVE_HOST || curlCode == CURLE_COULDNT_RESOLVE_PROXY ||
                              curlCode == CURLE_COULDNT_CONNECT;
    if (!reachability) return errorFor(curlCode, curlText, true);
    const auto hostStart = url.find("://");
    const std::string rest = hostStart == std::string::npos ? url : url.substr(hostStart + 3);
    const bool loopback = rest.rfind("127.", 0) == 0 || rest.rfind("localhost", 0) == 0 || rest.rfind("[::1]", 0) == 0;
    return errorFor(curlCode, curlText, loopback || hasNetwork());
}

bool CurlErrorTable::hasNetwork() {
    ifaddrs* list = nullptr;
    // When the interface list cannot be read, the answer is online, so the offline error is never
    // shown on a guess.
    if (getifaddrs(&list) != 0) return true;  // unknown: not claimed offline
    bool up = false;
    // The loop stops at the first interface that has an address and is up, running and not
    // loopback.
    for (ifaddrs* a = list; a && !up; a = a->ifa_next)
        up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}

}  // namespace vireloom
