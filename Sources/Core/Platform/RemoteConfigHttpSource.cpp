#include "RemoteConfigHttpSource.h"

#include <future>

#include "Io/HttpClient.h"

namespace vireloom {

namespace {

// Runs deliveries on the client's own worker: load() blocks its caller's queue while it waits.
class InlineScheduler : public Scheduler {
public:
    Disposable schedule(std::function<void()> work) override {
        work();
        return Disposable();
    }
    Disposable scheduleAfter(double, std::function<void()> work) override { return schedule(std::move(work)); }
    bool isCurrentThread() const override { return false; }
};

}  // namespace

RemoteConfigHttpSource::RemoteConfigHttpSource(std::string url, double pollInterval, double requestTimeout)
    : url_(std::move(url)), pollInterval_(pollInterval), requestTimeout_(requestTimeout) {}

std::optional<std::string> RemoteConfigHttpSource::load(AppError& error) {
    HttpRequest request = HttpRequest::get(url_);
    request.timeout = requestTimeout_;
    request.maxBodyBytes = kDocumentLimit;
    request.followRedirects = true;
    request.maxRedirects = 3;
    {
        std::lock_guard lock(mutex_);
        if (document_ && etag_) request.header("If-None-Match", *etag_);
        if (document_ && lastModified_) request.header("If-Modified-Since", *lastModified_);
    }
    auto reply = std::make_shared<std::promise<HttpResponse>>();
    auto future = reply->get_future();
    HttpClient::shared().send(std::move(request), std::make_shared<InlineScheduler>(),
                              [reply](const HttpResponse& r) { reply->set_value(r); });
    HttpResponse response = future.get();
    if (response.error) {
        error = *response.error;
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    if (response.status == 304 && document_) return document_;
    if (response.status < 200 || response.status >= 300) {
        error = {"RemoteConfigErrorDomain", 8004,
                 "The configuration server answered with status " + std::to_string(response.status) + "."};
        return std::nullopt;
    }
    document_ = response.body;
    etag_ = response.header("etag");
    lastModified_ = response.header("last-modified");
    return response.body;
}

}  // namespace vireloom
