#pragma once
#include <cstddef>
#include <string>

#include "RemoteConfigSource.h"

namespace vireloom {

// A configuration document served over HTTP(S); each load is one GET.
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
};

}  // namespace vireloom
