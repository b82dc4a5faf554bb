#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vireloom {

// A prepared request. Headers are sent exactly as given (curl adds only Host, Content-Length and
// Accept); a header name or value holding CR, LF or NUL makes the request fail without sending.
struct HttpRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Seconds allowed to connect, and then between two pieces of data in either direction; a long
    // transfer that keeps moving is never cut. Zero or less: no limit of our own.
    double timeout = 60;
    // Seconds allowed for the whole exchange, redirects included, however steadily data arrives.
    // Zero: three times `timeout` (none when `timeout` is unlimited).
    double deadline = 0;
    // Extra seconds of deadline for each announced megabyte (Content-Length), for large downloads.
    double deadlinePerMegabyte = 0;
    // Above 0: the most seconds the whole exchange may take, however much is announced.
    double deadlineLimit = 0;
    // A reply that moves slower than this many bytes a second for `timeout` seconds is cut.
    long lowSpeedLimit = 64;
    // The most body bytes taken from a reply; a longer one (announced or arriving) is cut and ends
    // in HttpError::tooLarge().
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    // Set: the body is written to this file (created or emptied, readable by the owner only;
    // removed again when the request fails) instead of memory.
    std::filesystem::path bodyFile;
    // Off: a 3xx reply is delivered as it is. On: up to `maxRedirects` redirects are followed, each
    // target checked like the first URL; Authorization is dropped when the origin changes, and a
    // 303 (or a 301/302 after POST) continues as GET without body.
    bool followRedirects = false;
    int maxRedirects = 10;

    // Seconds the whole exchange may take once the reply announces `announcedBytes` (0: nothing
    // announced): `deadline` (or three times `timeout`), grown by the allowance per megabyte, yet
    // never past `deadlineLimit`. 0: no deadline.
    double deadlineFor(std::uint64_t announcedBytes) const {
        const double base = deadline > 0 ? deadline : 3 * timeout;
        if (base <= 0) return 0;
        const double grown = base + deadlinePerMegabyte * static_cast<double>(announcedBytes) / 1e6;
        return deadlineLimit > 0 ? std::min(grown, std::max(base, deadlineLimit)) : grown;
    }

    static HttpRequest get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
    static HttpRequest post(std::string url, std::string body) {
        HttpRequest r;
        r.url = std::move(url);
        r.method = "POST";
        r.body = std::move(body);
        return r;
    }
    HttpRequest& header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

}  // namespace vireloom
