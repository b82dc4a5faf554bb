#pragma once
#include <functional>

namespace vireloom {

// Stand-in for the tracking-permission request: the answer is app configuration (AppInfo's
// "trackingAuthorized"), since a desktop has no such prompt.
class TrackingAuthorization {
public:
    static void requestTrackingAuthorization(std::function<void(bool authorized)> completion);
    static int requestCount();
};

}  // namespace vireloom
