/*
 * Loads the configuration document with one GET per load, made conditional once a 2xx body has
 * been kept. The kept body and its ETag and Last-Modified validators sit in a shared record: each
 * request reads it under its mutex to add headers, and each reply writes it under the same mutex.
 * The reply callback holds its own reference, so the record stays valid even if the source is gone
 * before a late reply arrives. A 304 is answered from the kept body, without a download.
 */
#include "RemoteConfigHttpSource.h"

#include <mutex>
#include <optional>

#include "Io/HttpClient.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

// Loads overlap (a fetch and a poll), and their replies arrive on the client's delivery queue.
struct RemoteConfigHttpSource::LastDocument {
    std::mutex mutex;
    std::optional<std::string> text;
    std::optional<std::string> etag;
    std::optional<std::string> lastModified;
};

RemoteConfigHttpSource::RemoteConfigHttpSource(std::string url, double pollInterval, double requestTimeout)
    : url_(std::move(url)), pollInterval_(pollInterval), requestTimeout_(requestTimeout),
      last_(std::make_shared<LastDocument>()) {}

void RemoteConfigHttpSource::load(Loaded done) {
    HttpRequest request = HttpRequest::get(url_);
    request.timeout = requestTimeout_;
    request.maxBodyBytes = kDocumentLimit;
    request.followRedirects = true;
    request.maxRedirects = 3;
    {
        std::lock_guard lock(last_->mutex);
        // Validators go out only while a body is kept, so a 304 can always be answered from it.
        if (last_->text && last_->etag) request.header("If-None-Match", *last_->etag);
        if (last_->text && last_->lastModified) request.header("If-Modified-Since", *last_->lastModified);
    }
    // Delivered on the utility queue: reading the document is work for it, waiting for it is not.
    HttpClient::shared().send(std::move(request), sharedSchedulers().utility,
                              [last = last_, done = std::move(done)](const HttpResponse& response) {
                                  // A transport error reaches done as it is and leaves the kept
                                  // document unchanged.
                                  if (response.error) return done(std::nullopt, *response.error);
                                  std::optional<std::string> text;
                                  {
                                      std::lock_guard lock(last->mutex);
                                      if (response.status == 304 && last->text) {
                                          text = last->text;
                                      } else if (response.status >= 200 && response.status < 300) {
                                          last->text = response.body;
                                          last->etag = response.header("etag");
                                          last->lastModified = response.header("last-modified");
                                          text = response.body;
                                      }
                                  }
                                  if (text) return done(std::move(text), AppError{});
                                  // Any other status, or a 304 with no body kept, fails with code
                                  // 8004; for example, a 500 gives "status 500."
                                  done(std::nullopt, {"RemoteConfigErrorDomain", 8004,
                                                      "The configuration server answered with status " +
                                                          std::to_string(response.status) + "."});
                              });
}

}  // namespace vireloom
