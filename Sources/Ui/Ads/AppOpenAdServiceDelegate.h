#pragma once

namespace vireloom {

// A screen that registers with the app-open service to be replaced by Home when the app-open flow
// is over (the splash screen). The service needs nothing of it but that it can present.
class AppOpenAdServiceDelegate {
public:
    virtual ~AppOpenAdServiceDelegate() = default;
};

}  // namespace vireloom
