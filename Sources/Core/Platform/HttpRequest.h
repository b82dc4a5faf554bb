#pragma once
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
    // Off: a 3xx reply is delivered as it is. On: up to `maxRedirects` redirects are followed, each
    // target checked like the first URL; Authorization is dropped when the origin changes, and a
    // 303 (or a 301/302 after POST) continues as GET without body.
    bool followRedirects = false;
    int maxRedirects = 10;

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
