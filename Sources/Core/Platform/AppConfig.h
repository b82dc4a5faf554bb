#pragma once
#include <string>

namespace vireloom {

class Bundle;

// Deployment values that are configuration, not code: each is its environment variable when set
// and not empty, else its key in AppInfo.json, else empty.
class AppConfig {
public:
    // The backend of the token and chat endpoints (VIRELOOM_API_BASE_URL, "apiBaseURL").
    static std::string apiBaseURL();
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
