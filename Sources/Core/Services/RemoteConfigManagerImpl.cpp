/*
 * Owns the app's link to the remote-configuration service. The constructor loads the bundled
 * defaults, queues a decode of previously activated values on the main queue, starts a fetch and,
 * after the first launch, a realtime listener. Each successful fetch or realtime update is
 * activated, then applyRemoteConfig decodes every key into its relay, seeds stored counters and
 * summary options, and finally sets the config-received relay and the global loaded flag. Service
 * callbacks reach the manager only through a weak pointer to a small Guard, so completions that
 * arrive after destruction do nothing.
 */
#include "RemoteConfigManagerImpl.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "Io/Bundle.h"
#include "Models/JsonCoding.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"
#include "Rx/SharedSchedulers.h"
#include "UserDefaultService.h"

namespace vireloom {

// Written only by applyRemoteConfig, and only when both the limits and the summarize options
// decoded in the same pass; it stays 0 until then.
std::atomic<std::int64_t> loadMoreCount{0};
std::atomic<bool> remoteConfigLoaded{false};

namespace {

// Logged for each key that fails to decode; the text is fixed and names neither the key nor the
// cause.
const char* kDecodeError = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";

template <class T>
std::string rendered(const T& value) {
    // Turns a decoded value back into JSON text only for the log line; "?" is logged when encoding
    // fails.
    return encodeJsonText(value).value_or("?");
}

// Decodes one data key; on failure writes the error line and gives nothing.
template <class T>
std::optional<T> decodeKey(const RemoteConfigService& service, const char* key) {
    // A missing or malformed key gives nullopt, so the caller skips accept and the relay keeps its
    // previous value.
    auto value = decodeJsonText<T>(service.configValue(key).dataValue());
    if (!value) Console::log(std::string("Error: ") + kDecodeError);
    return value;
}

SharedInstance<RemoteConfigManagerImpl>& sharedSlot() {
    // Allocated with new and never deleted, so the slot is never destroyed at program exit. The
    // factory builds the manager on first use from the shared settings store and the shared
    // service.
    static auto& slot = *new SharedInstance<RemoteConfigManagerImpl>([] {
        return std::make_shared<RemoteConfigManagerImpl>(UserDefaultService::shared(), RemoteConfigService::shared());
    });
    return slot;
}

}  // namespace

// The only thing the callbacks capture, and only weakly. It points back to the manager; the
// destructor drops the single strong reference, so any later weak.lock() fails and the callback
// returns.
struct RemoteConfigManagerImpl::Guard {
    RemoteConfigManagerImpl* owner;
};

RemoteConfigManagerImpl& RemoteConfigManagerImpl::shared() { return *sharedSlot(); }

RemoteConfigManagerImpl& RemoteConfigManagerImpl::resetSharedForTesting() {
    // The previous one stays alive until the world is reset: the state store may still hold it.
    SharedInstanceRegistry::made([previous = sharedSlot().take()] { return previous; });
    // Returns the new manager, whose constructor runs the whole start-up again, fetch included.
    return *sharedSlot();
}

RemoteConfigManagerImpl::RemoteConfigManagerImpl(UserDefaultService& userDefault, RemoteConfigService& remoteConfig)
    : userDefault(userDefault), remoteConfig(remoteConfig), guard_(std::make_shared<Guard>(Guard{this})) {
    remoteConfig.setConfigSettings(RemoteConfigSettings{0});
    // Until a fetch has been activated (an offline first launch), the bundled defaults are the
    // configuration.
    {
        // If the resource is missing, the file stream reads nothing and setDefaults receives an
        // empty string.
        std::ifstream in(Bundle::main().resourcesDir() / "RemoteConfigDefaults.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        remoteConfig.setDefaults(text.str());
    }
    // A returning user's launch goes on over the values activated on an earlier launch, as soon as
    // the main queue is free, without waiting for a server; the fetch replaces them when it lands.
    if (remoteConfig.hasActiveValues()) {
        std::weak_ptr<Guard> weak = guard_;
        // The decode is queued rather than run inline, so it happens after the constructor
        // returns. The weak guard skips it if the manager is destroyed first.
        sharedSchedulers().main->schedule([weak] {
            if (auto guard = weak.lock()) guard->owner->applyRemoteConfig();
        });
    }
    startFetch();
    // The first run of the app keeps no realtime listener.
    if (userDefault.isFirstLaunch()) return;
    // Set before the listener is registered; on a first launch it stays false.
    hasListener_ = true;
    std::weak_ptr<Guard> weak = guard_;
    // A realtime update only signals that new values exist. They become visible after activate, so
    // the decode runs in the activation callback. An error from either step drops the update
    // silently.
    listener_ = remoteConfig.addOnConfigUpdateListener([weak](std::optional<AppError> error) {
        auto guard = weak.lock();
        if (!guard || error) return;
        guard->owner->remoteConfig.activate([weak](bool, std::optional<AppError> activationError) {
            auto g = weak.lock();
            if (!g || activationError) return;
            Console::log("RC REALTIME");
            g->owner->applyRemoteConfig();
        });
    });
}

RemoteConfigManagerImpl::~RemoteConfigManagerImpl() {
    // Disposing the listener first stops new realtime callbacks. Resetting the guard then makes
    // any fetch, activation or main-queue callback still queued find the manager gone.
    listener_.dispose();
    guard_.reset();
}

void RemoteConfigManagerImpl::startFetch() {
    // Set before fetch is called, so retryFetchIfNeeded does not start a second fetch while this
    // one is pending. It is cleared on each outcome: fetch error, activation error or activation
    // success.
    fetchRunning_ = true;
    std::weak_ptr<Guard> weak = guard_;
    remoteConfig.fetch(1800, [weak](RemoteConfigFetchStatus, std::optional<AppError> error) {
        auto guard = weak.lock();
        if (!guard) return;
        auto* self = guard->owner;
        if (error) {
            // Without a fetch the app still starts, over the values activated on an earlier launch
            // (decoded already when there were any) or the bundled defaults.
            self->fetchRunning_ = false;
            self->lastFetchFailed_ = true;
            Console::log("RC FETCH FAILED: " + error->localizedDescription());
            // Decodes only when no pass has completed yet. This way a failed fetch on a first
            // offline launch still ends with the defaults decoded and the config-received relay
            // true.
            if (!self->didGetConfigPublisher.value()) self->applyRemoteConfig();
            return;
        }
        self->remoteConfig.activate([weak](bool, std::optional<AppError> activationError) {
            auto g = weak.lock();
            if (!g) return;
            auto* s = g->owner;
            s->fetchRunning_ = false;
            // An activation error also counts as a failed fetch, so retryFetchIfNeeded will fetch
            // again; a successful activation clears the flag.
            s->lastFetchFailed_ = activationError.has_value();
            if (activationError) return;
            Console::log("RC FETCH");
            s->applyRemoteConfig();
        });
    });
}

void RemoteConfigManagerImpl::retryFetchIfNeeded() {
    // Does nothing while a fetch is pending or after a successful one. E.g. when an offline
    // launch's fetch failed and the app is activated later, this starts one new fetch.
    if (fetchRunning_ || !lastFetchFailed_) return;
    startFetch();
}

void RemoteConfigManagerImpl::applyRemoteConfig() {
    // Keys are decoded independently and in a fixed order. A key that fails logs the error and
    // leaves its relay unchanged, while the others still publish, so subscribers see the relays
    // fire one key at a time.
    if (auto v = decodeKey<APIEndPointConfigModel>(remoteConfig, "api_endpoint_configs")) {
        APIEndpointConfigPublisher.accept(*v);
        Console::log("RC API CONFIG 1: " + rendered(*v));
    }
    if (auto v = decodeKey<APIKeyConfigModel>(remoteConfig, "api_key_config")) {
        APIKeyConfigPublisher.accept(*v);
        Console::log("RC API CONFIG 2: ");  // the key itself is a secret
    }
    {
        // Read as a plain boolean, not JSON, so this relay is published on every pass, even when
        // the key is absent; boolValue decides what an absent key reads as.
        bool local = remoteConfig.configValue("is_using_local_key").boolValue();
        isUsingLocalKeyPublisher.accept(local);
        Console::log(std::string("RC API CONFIG 3: ") + (local ? "true" : "false"));
    }
    if (auto v = decodeKey<ModelConfigModel>(remoteConfig, "model_configs")) {
        modelConfigPublisher.accept(*v);
        Console::log("RC API CONFIG 4: " + rendered(*v));
    }
    if (auto v = decodeKey<RatingPopupRCModel>(remoteConfig, "rating_configs")) {
        ratingPublisher.accept(*v);
        Console::log("RC CONFIG 1: " + rendered(*v));
    }
    // Remembered so that repairStoredOptions checks the stored language only against a country
    // list decoded in this same pass.
    bool countriesDecoded = false;
    if (auto v = decodeKey<std::vector<CountryModel>>(remoteConfig, "country_configs")) {
        countriesDecoded = true;
        countryPublisher.accept(*v);
        // Logs only the first and last country, or "none" when the list is empty, rather than the
        // whole list.
        Console::log("RC CONFIG 2: first: " + (v->empty() ? std::string("none") : rendered(v->front())) + " - last " +
                     (v->empty() ? std::string("none") : rendered(v->back())));
    }
    if (auto v = decodeKey<std::vector<CategoryModel>>(remoteConfig, "category_configs")) {
        categoryConfigPublisher.accept(*v);
        Console::log("RC CONFIG 3: " + rendered(*v));
    }
    if (auto v = decodeKey<PromptConfigModel>(remoteConfig, "prompt_configs")) {
        promptConfigPubliser.accept(*v);
        Console::log("RC CONFIG 4: " + rendered(*v));
    }
    // Kept in a local so the summarize block below can read loadMore from this same decode.
    std::optional<LimitConfigModel> limits = decodeKey<LimitConfigModel>(remoteConfig, "limit_configs");
    if (limits) {
        limitConfigPublisher.accept(*limits);
        Console::log("RC CONFIG 5: " + rendered(*limits));
        // A counter at 0 asks for suggestions at the next library change; seed it with the remote count.
        if (userDefault.updateSuggestionRequestCount() == 0)
            userDefault.setUpdateSuggestionRequestCount(limitConfigPublisher.value().updateSuggestionRequestCount);
    }
    if (auto v = decodeKey<SummarizeConfigsModel>(remoteConfig, "options_summarize")) {
        Console::log("RC CONFIG 6: " + rendered(*v));
        toneConfigPublisher.accept(v->toneConfig);
        lengthConfigPublisher.accept(v->lengthConfig);
        formatConfigPublisher.accept(v->formatConfig);
        // Runs only when the summarize options decoded, and after the three option relays are
        // filled, because the repair takes each list's first id from those relays.
        repairStoredOptions(countriesDecoded);
        // loadMoreCount changes only when both keys decoded in this pass; e.g. limits with
        // loadMore 3 but a malformed options_summarize leave the old count.
        if (limits) loadMoreCount = limits->loadMore;
    }
    {
        // Like the local-key flag, onboarding is taken as raw text and published on every pass
        // without decoding.
        std::string onboarding = remoteConfig.configValue("onboarding_configs").stringValue();
        obConfigPublisher.accept(onboarding);
        Console::log("RC MONETIZATION 1: " + onboarding);
    }
    if (auto v = decodeKey<AdsConfigModel>(remoteConfig, "ads_configs")) {
        adsConfigPublisher.accept(*v);
        Console::log("RC MONETIZATION 3: " + rendered(*v));
    }
    // Set last, after every relay and the stored options are updated, so a subscriber waiting on
    // it reads a complete pass. It is accepted again on each later pass.
    didGetConfigPublisher.accept(true);
    remoteConfigLoaded = true;
    Console::log("RC LOAD DONE!!!");
}

void RemoteConfigManagerImpl::repairStoredOptions(bool countriesDecoded) {
    // An empty list yields an empty id, which leaves the choice empty and so still open to repair
    // on a later pass.
    auto firstId = [](const auto& list) { return list.empty() ? std::string() : list.front().id; };
    // Each option is re-read and written back on its own, so one repair never overwrites another's
    // write. E.g. an empty tone and an empty format give two writes: first the tone, then the
    // format.
    if (auto o = userDefault.optionsSum(); o.tone.empty()) {
        o.tone = firstId(toneConfigPublisher.value());
        userDefault.setOptionsSum(o);
    }
    if (auto o = userDefault.optionsSum(); o.sumFormat.empty()) {
        o.sumFormat = firstId(formatConfigPublisher.value());
        userDefault.setOptionsSum(o);
    }
    if (auto o = userDefault.optionsSum(); o.sumLength.empty()) {
        o.sumLength = firstId(lengthConfigPublisher.value());
        userDefault.setOptionsSum(o);
    }
    if (!countriesDecoded) return;
    auto countries = countryPublisher.value();
    // The stored language is replaced when it is empty or matches no country id in the list. E.g.
    // a stored "fr" missing from a list that starts with "en" becomes "en".
    if (auto o = userDefault.optionsSum();
        o.language.empty() ||
        std::none_of(countries.begin(), countries.end(), [&](const CountryModel& c) { return c.id == o.language; })) {
        o.language = firstId(countries);
        userDefault.setOptionsSum(o);
    }
}

}  // namespace vireloom
