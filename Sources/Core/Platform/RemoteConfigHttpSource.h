#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "RemoteConfigSource.h"

namespace vireloom {

// A configuration document served over HTTP(S); each load is one GET, answered on the utility queue
// once the reply is in (nothing waits for it meanwhile). After a first reply each GET is conditional
// (the reply's ETag and Last-Modified go back as If-None-Match and If-Modified-Since), and "304 Not
// Modified" gives the document of that reply again: unchanged, without a download.
class RemoteConfigHttpSource : public RemoteConfigSource {
public:
    // A longer document is refused while it arrives.
    static constexpr std::size_t kDocumentLimit = 1 << 20;

    explicit RemoteConfigHttpSource(std::string url, double pollInterval = 30.0, double requestTimeout = 15.0);
    void load(Loaded done) override;
    double pollInterval() const override { return pollInterval_; }
    const std::string& url() const { return url_; }

private:
    std::string url_;
    double pollInterval_;
    double requestTimeout_;

    // The last document served and its validators, shared with replies still on their way.
    struct LastDocument;
    std::shared_ptr<LastDocument> last_;
};

}  // namespace vireloom
