/*
 * Resolves deployment settings by passing each setting's environment variable name and AppInfo key
 * to Bundle::setting. It also builds backend URLs from the API base. The forms without arguments
 * read Bundle::main(), and the forms that take a bundle read the given one. backendEndpoint either
 * joins base and path or, when the base is empty, returns an empty URL with the error from
 * noBackendError.
 */
#include "AppConfig.h"

#include "Io/Bundle.h"

namespace vireloom {

std::string AppConfig::apiBaseURL(const Bundle& b) { return b.setting("VIRELOOM_API_BASE_URL", "apiBaseURL"); }
std::string AppConfig::speechBaseURL(const Bundle& b) { return b.setting("VIRELOOM_SPEECH_BASE_URL", "speechBaseURL"); }
std::string AppConfig::supportEmail(const Bundle& b) { return b.setting("VIRELOOM_SUPPORT_EMAIL", "supportEmail"); }
std::string AppConfig::remoteConfigURL(const Bundle& b) {
    return b.setting("VIRELOOM_REMOTE_CONFIG_URL", "remoteConfigURL");
}
std::string AppConfig::remoteConfigFile(const Bundle& b) {
    return b.setting("VIRELOOM_REMOTE_CONFIG_FILE", "remoteConfigFile");
}

BackendEndpoint AppConfig::backendEndpoint(const Bundle& b, const std::string& path) {
    const std::string base = apiBaseURL(b);
    if (base.empty()) return {"", noBackendError(b)};
    // This is plain concatenation: base "B" and path "/chat" give "B/chat". No slash is added or
    // removed, so the path has to bring its own separator.
    return {base + path, std::nullopt};
}

AppError AppConfig::noBackendError(const Bundle& b) {
    // The domain is empty and the code is -1. The description is never empty, so
    // localizedDescription returns this text and not the generic sentence.
    return AppError{"", -1,
                    "No backend is configured, so nothing was sent. Set VIRELOOM_API_BASE_URL in the environment, "
                    "or \"apiBaseURL\" in " + (b.resourcesDir() / "AppInfo.json").string() +
                        ", to the backend's address and start the app again."};
}

BackendEndpoint AppConfig::backendEndpoint(const std::string& path) { return backendEndpoint(Bundle::main(), path); }
std::string AppConfig::apiBaseURL() { return apiBaseURL(Bundle::main()); }
std::string AppConfig::speechBaseURL() { return speechBaseURL(Bundle::main()); }
std::string AppConfig::supportEmail() { return supportEmail(Bundle::main()); }
std::string AppConfig::remoteConfigURL() { return remoteConfigURL(Bundle::main()); }
std::string AppConfig::remoteConfigFile() { return remoteConfigFile(Bundle::main()); }

}  // namespace vireloom
