#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "Platform/RemoteConfigService.h"
#include "RemoteConfigManager.h"
#include "Rx/Relays.h"

namespace vireloom {

class UserDefaultService;

// The `loadMore` of the last decoded limits; load more does nothing while it is below 1.
extern std::atomic<std::int64_t> loadMoreCount;
// Set at the end of every decode pass, never cleared.
extern std::atomic<bool> remoteConfigLoaded;

// The one object that talks to the remote-configuration service: fetches at creation, then after
// every activation decodes each key in a fixed order into its relay, repairs the stored choices
// that depend on the lists, and signals on the config-received relay. Values activated on an
// earlier launch are decoded at once, before the fetch has an answer.
class RemoteConfigManagerImpl : public RemoteConfigManager {
public:
    // Made on first use over the shared settings store and the shared service; starts the fetch.
    static RemoteConfigManagerImpl& shared();
    // Tests: a new shared manager (over the current shared store and service); the old one stays valid.
    static RemoteConfigManagerImpl& resetSharedForTesting();

    RemoteConfigManagerImpl(UserDefaultService& userDefault, RemoteConfigService& remoteConfig);
    ~RemoteConfigManagerImpl() override;

    UserDefaultService& userDefault;
    RemoteConfigService& remoteConfig;

    BehaviorRelay<bool> isUsingLocalKeyPublisher{false};
    BehaviorRelay<ModelConfigModel> modelConfigPublisher{ModelConfigModel{}};
    BehaviorRelay<APIEndPointConfigModel> APIEndpointConfigPublisher{APIEndPointConfigModel{}};
    BehaviorRelay<APIKeyConfigModel> APIKeyConfigPublisher{APIKeyConfigModel{}};
    BehaviorRelay<RatingPopupRCModel> ratingPublisher{RatingPopupRCModel{}};
    BehaviorRelay<std::vector<CountryModel>> countryPublisher{{}};
    BehaviorRelay<std::vector<CategoryModel>> categoryConfigPublisher{{}};
    BehaviorRelay<std::vector<ToneModel>> toneConfigPublisher{{}};
    BehaviorRelay<std::vector<LengthModel>> lengthConfigPublisher{{}};
    BehaviorRelay<std::vector<FormatModel>> formatConfigPublisher{{}};
    BehaviorRelay<PromptConfigModel> promptConfigPubliser{PromptConfigModel{}};
    BehaviorRelay<LimitConfigModel> limitConfigPublisher{LimitConfigModel{}};
    BehaviorRelay<std::string> obConfigPublisher{std::string()};
    BehaviorRelay<AdsConfigModel> adsConfigPublisher{AdsConfigModel{}};
    BehaviorRelay<bool> didGetConfigPublisher{false};

    // The decode pass over the service's active values.
    void applyRemoteConfig();
    // Starts the fetch again when the last one failed and none is running (called on activation).
    void retryFetchIfNeeded();
    bool hasRealtimeListener() const { return hasListener_; }

    Observable<bool> isUsingLocalKeyObservable() const override { return isUsingLocalKeyPublisher.asObservable(); }
    bool isUsingLocalKeyValue() const override { return isUsingLocalKeyPublisher.value(); }
    Observable<ModelConfigModel> modelConfigObservable() const override { return modelConfigPublisher.asObservable(); }
    ModelConfigModel modelConfigValue() const override { return modelConfigPublisher.value(); }
    Observable<APIEndPointConfigModel> apiEndpointConfigObservable() const override {
        return APIEndpointConfigPublisher.asObservable();
    }
    APIEndPointConfigModel apiEndpointConfigValue() const override { return APIEndpointConfigPublisher.value(); }
    Observable<APIKeyConfigModel> apiKeyConfigObservable() const override { return APIKeyConfigPublisher.asObservable(); }
    APIKeyConfigModel apiKeyConfigValue() const override { return APIKeyConfigPublisher.value(); }
    Observable<RatingPopupRCModel> ratingConfigObservable() const override { return ratingPublisher.asObservable(); }
    RatingPopupRCModel ratingConfigValue() const override { return ratingPublisher.value(); }
    Observable<std::vector<CountryModel>> countryListObservable() const override { return countryPublisher.asObservable(); }
    std::vector<CountryModel> countryListValue() const override { return countryPublisher.value(); }
    Observable<std::vector<CategoryModel>> categoryListObservable() const override {
        return categoryConfigPublisher.asObservable();
    }
    std::vector<CategoryModel> categoryListValue() const override { return categoryConfigPublisher.value(); }
    Observable<std::vector<ToneModel>> toneListObservable() const override { return toneConfigPublisher.asObservable(); }
    std::vector<ToneModel> toneListValue() const override { return toneConfigPublisher.value(); }
    Observable<std::vector<LengthModel>> lengthListObservable() const override { return lengthConfigPublisher.asObservable(); }
    std::vector<LengthModel> lengthListValue() const override { return lengthConfigPublisher.value(); }
    Observable<std::vector<FormatModel>> formatListObservable() const override { return formatConfigPublisher.asObservable(); }
    std::vector<FormatModel> formatListValue() const override { return formatConfigPublisher.value(); }
    Observable<PromptConfigModel> promptConfigObservable() const override { return promptConfigPubliser.asObservable(); }
    PromptConfigModel promptConfigValue() const override { return promptConfigPubliser.value(); }
    Observable<LimitConfigModel> limitConfigObservable() const override { return limitConfigPublisher.asObservable(); }
    LimitConfigModel limitConfigValue() const override { return limitConfigPublisher.value(); }
    Observable<std::string> onboardingConfigObservable() const override { return obConfigPublisher.asObservable(); }
    std::string onboardingConfigValue() const override { return obConfigPublisher.value(); }
    Observable<AdsConfigModel> adsConfigObservable() const override { return adsConfigPublisher.asObservable(); }
    AdsConfigModel adsConfigValue() const override { return adsConfigPublisher.value(); }
    Observable<bool> didGetConfigObservable() const override { return didGetConfigPublisher.asObservable(); }
    bool didGetConfigValue() const override { return didGetConfigPublisher.value(); }

private:
    void startFetch();
    void repairStoredOptions(bool countriesDecoded);

    struct Guard;
    std::shared_ptr<Guard> guard_;  // lets late completions know the manager is gone
    bool fetchRunning_ = false;
    bool lastFetchFailed_ = false;
    bool hasListener_ = false;
    Disposable listener_;
};

}  // namespace vireloom
