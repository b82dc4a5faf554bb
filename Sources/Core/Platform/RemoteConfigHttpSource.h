#pragma once
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "RemoteConfigSource.h"

namespace vireloom {

// A configuration document served over HTTP(S); each load is one GET. After a first reply each GET
// is conditional (the reply's ETag and Last-Modified go back as If-None-Match and If-Modified-Since),
// and "304 Not Modified" gives the document of that reply again: unchanged, without a download.
class RemoteConfigHttpSource : public RemoteConfigSource {
public:
    // A longer document is refused while it arrives.
    static constexpr std::size_t kDocumentLimit = 1 << 20;

    explicit RemoteConfigHttpSource(std::string url, double pollInterval = 30.0, double requestTimeout = 15.0);
    std::optional<std::string> load(AppError& error) override;
    double pollInterval() const override { return pollInterval_; }
    const std::string& url() const { return url_; }

private:
    std::string url_;
    double pollInterval_;
    double requestTimeout_;

    // The last document served and its validators; loads may come from more than one queue.
    std::mutex mutex_;
    std::optional<std::string> document_;
    std::optional<std::string> etag_;
    std::optional<std::string> lastModified_;
};

}  // namespace vireloom
