#pragma once
#include <string>

#include "Platform/AppError.h"

namespace vireloom {

// The HTTP client's own failures, in the platform's URL-loading style. All share the domain
// "NSURLErrorDomain"; a caller tells them apart by code.
struct HttpError {
    static constexpr const char* kDomain = "NSURLErrorDomain";

    static constexpr int kUnknown = -1;          // other transport failures, curl's text; refused URLs
    static constexpr int kCancelled = -999;
    static constexpr int kTimedOut = -1001;
    static constexpr int kCannotFindHost = -1003;
    static constexpr int kCannotConnect = -1004;
    static constexpr int kNotConnectedToInternet = -1009;
    static constexpr int kCannotDecode = -1017;  // for callers whose body does not decode
    static constexpr int kTooLarge = -1103;      // the reply is longer than the request allows

    static AppError timedOut() { return {kDomain, kTimedOut, "The request timed out."}; }
    static AppError cancelled() { return {kDomain, kCancelled, "cancelled"}; }
    static AppError cannotConnect() { return {kDomain, kCannotConnect, "Could not connect to the server."}; }
    static AppError cannotFindHost() {
        return {kDomain, kCannotFindHost, "A server with the specified hostname could not be found."};
    }
    static AppError notConnectedToInternet() {
        return {kDomain, kNotConnectedToInternet, "The Internet connection appears to be offline."};
    }
    static AppError cannotDecode() {
        return {kDomain, kCannotDecode, "The data couldn\u2019t be read because it isn\u2019t in the correct format."};
    }
    static AppError tooLarge() { return {kDomain, kTooLarge, "The reply is larger than allowed."}; }
    // A URL that does not parse, or that the client refuses (plain http to a non-loopback host).
    static AppError invalidUrl() { return {kDomain, kUnknown, "Invalid URL"}; }
    static AppError transport(std::string text) { return {kDomain, kUnknown, std::move(text)}; }

    static bool is(const AppError& e, int code) { return e.domain == kDomain && e.code == code; }
};

}  // namespace vireloom
