#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "AppError.h"
#include "RemoteConfigSource.h"
#include "Rx/Disposable.h"

namespace vireloom {

// One configuration value, readable as data, as text or as a Boolean.
struct RemoteConfigValue {
    std::string text;
    std::string dataValue() const { return text; }
    std::string stringValue() const { return text; }
    bool boolValue() const;
};

struct RemoteConfigSettings {
    double minimumFetchInterval = 43200;
};

enum class RemoteConfigFetchStatus { success, failure, throttled };

// Stand-in for the remote-configuration service: fetch the document from its source, activate
// it (the fetched values become the active ones, kept in the data folder across launches), read
// values, and a realtime listener that reports when the source changes. Completions and
// listener callbacks arrive on the main scheduler.
class RemoteConfigService {
public:
    explicit RemoteConfigService(std::shared_ptr<RemoteConfigSource> source);
    ~RemoteConfigService();

    // The app's service over the source that the app configuration names (URL, file, or the
    // bundled defaults).
    static RemoteConfigService& shared();
    // Replaces the shared service (tests, and the app when it chooses a source).
    static void setShared(std::shared_ptr<RemoteConfigService> service);
    // The source the app configuration names.
    static std::shared_ptr<RemoteConfigSource> defaultSource();

    void setConfigSettings(const RemoteConfigSettings& settings);
    RemoteConfigSettings configSettings() const;

    void fetch(double expirationDuration,
               std::function<void(RemoteConfigFetchStatus, std::optional<AppError>)> completion);
    void activate(std::function<void(bool changed, std::optional<AppError>)> completion);
    // Calls back (on main) whenever the source's document differs from the last one seen. While a fetch
    // reads the source, or after one has, the source is first polled one poll interval later, from the
    // fetched document; otherwise at once, for the document to compare with.
    Disposable addOnConfigUpdateListener(std::function<void(std::optional<AppError>)> callback);

    // The in-app defaults (a JSON object of key -> value): what configValue reads until values have
    // been activated, on this launch or an earlier one. A text that is not an object sets none.
    void setDefaults(const std::string& documentText);

    RemoteConfigValue configValue(const std::string& key) const;
    bool hasActiveValues() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vireloom
