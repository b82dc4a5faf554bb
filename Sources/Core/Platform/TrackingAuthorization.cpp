/*
 * Counts each request, then answers it at once on the caller's thread with the boolean read from
 * AppInfo.json, which is read again on every call.
 */
#include "TrackingAuthorization.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "Io/Bundle.h"
#include "Io/JsonText.h"

namespace vireloom {

namespace {
std::atomic<int> requests{0};

bool configuredAnswer() {
    auto text = Bundle::main().readText("AppInfo.json");
    // If the file cannot be read, or the document is not an object, the answer is false.
    if (!text) return false;
    auto doc = JsonText::parse(*text);
    return doc.is_object() && doc.value("trackingAuthorized", false) == true;
}
}  // namespace

void TrackingAuthorization::requestTrackingAuthorization(std::function<void(bool)> completion) {
    ++requests;
    if (completion) completion(configuredAnswer());
}

int TrackingAuthorization::requestCount() { return requests; }

}  // namespace vireloom
