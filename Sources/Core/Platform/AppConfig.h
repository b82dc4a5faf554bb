#pragma once
#include <optional>
#include <string>

#include "AppError.h"

namespace vireloom {

class Bundle;

// A backend endpoint: its URL, or why there is none. With no backend configured the URL stays empty
// and `error` says how to configure one; nothing is sent.
struct BackendEndpoint {
    std::string url;
    std::optional<AppError> error;
};

// Deployment values that are configuration, not code: each is its environment variable when set
// and not empty, else its key in AppInfo.json, else empty.
class AppConfig {
public:
    // The backend of the token and chat endpoints (VIRELOOM_API_BASE_URL, "apiBaseURL"). The bundle
    // carries none: without the setting the app talks to no backend.
    static std::string apiBaseURL();
    // apiBaseURL() + `path`, or the "no backend" error when the base is not configured.
    static BackendEndpoint backendEndpoint(const std::string& path);
    static BackendEndpoint backendEndpoint(const Bundle& bundle, const std::string& path);
    // The error of a request that needs the backend while none is configured: its text names the
    // environment variable and the AppInfo.json key (with the file's path in `bundle`).
    static AppError noBackendError(const Bundle& bundle);
    // The base the speech predictions are polled under (VIRELOOM_SPEECH_BASE_URL, "speechBaseURL").
    static std::string speechBaseURL();
    // The support mail address (VIRELOOM_SUPPORT_EMAIL, "supportEmail").
    static std::string supportEmail();
    // Where remote configuration is read from (VIRELOOM_REMOTE_CONFIG_URL, "remoteConfigURL";
    // VIRELOOM_REMOTE_CONFIG_FILE, "remoteConfigFile").
    static std::string remoteConfigURL();
    static std::string remoteConfigFile();

    // The same, read from a given bundle.
    static std::string apiBaseURL(const Bundle& bundle);
    static std::string speechBaseURL(const Bundle& bundle);
    static std::string supportEmail(const Bundle& bundle);
    static std::string remoteConfigURL(const Bundle& bundle);
    static std::string remoteConfigFile(const Bundle& bundle);
};

}  // namespace vireloom
