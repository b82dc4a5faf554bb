/*
 * Declares the read side of the remote configuration as pure virtual getters: for each setting,
 * one method returns a stream of it and its partner returns its value right now. Callers either
 * subscribe to follow changes or read once. Where the values come from and when they change is
 * left to the implementation.
 */
#pragma once
#include <string>
#include <vector>

#include "Models/APIEndPointConfigModel.h"
#include "Models/APIKeyConfigModel.h"
#include "Models/AdsConfigModel.h"
#include "Models/CategoryModel.h"
#include "Models/CountryModel.h"
#include "Models/LimitConfigModel.h"
#include "Models/ModelConfigModel.h"
#include "Models/PromptConfigModel.h"
#include "Models/RatingPopupRCModel.h"
#include "Models/SummarizeConfigsModel.h"
#include "Rx/Observable.h"

namespace vireloom {

// Read-only view of the remote configuration: each value as a stream and as its current value.
class RemoteConfigManager {
public:
    // Virtual so that deleting an implementation through this base runs the implementation's
    // destructor.
    virtual ~RemoteConfigManager() = default;

    // In RemoteConfigManagerImpl this flag is read as a plain boolean rather than decoded JSON, so
    // it is published on every decode pass.
    virtual Observable<bool> isUsingLocalKeyObservable() const = 0;
    virtual bool isUsingLocalKeyValue() const = 0;
    virtual Observable<ModelConfigModel> modelConfigObservable() const = 0;
    // Each Value getter returns by value, so the caller gets its own copy and later updates do not
    // change it.
    virtual ModelConfigModel modelConfigValue() const = 0;
    virtual Observable<APIEndPointConfigModel> apiEndpointConfigObservable() const = 0;
    virtual APIEndPointConfigModel apiEndpointConfigValue() const = 0;
    virtual Observable<APIKeyConfigModel> apiKeyConfigObservable() const = 0;
    virtual APIKeyConfigModel apiKeyConfigValue() const = 0;
    virtual Observable<RatingPopupRCModel> ratingConfigObservable() const = 0;
    virtual RatingPopupRCModel ratingConfigValue() const = 0;
    virtual Observable<std::vector<CountryModel>> countryListObservable() const = 0;
    virtual std::vector<CountryModel> countryListValue() const = 0;
    virtual Observable<std::vector<CategoryModel>> categoryListObservable() const = 0;
    virtual std::vector<CategoryModel> categoryListValue() const = 0;
    virtual Observable<std::vector<ToneModel>> toneListObservable() const = 0;
    virtual std::vector<ToneModel> toneListValue() const = 0;
    virtual Observable<std::vector<LengthModel>> lengthListObservable() const = 0;
    virtual std::vector<LengthModel> lengthListValue() const = 0;
    virtual Observable<std::vector<FormatModel>> formatListObservable() const = 0;
    virtual std::vector<FormatModel> formatListValue() const = 0;
    virtual Observable<PromptConfigModel> promptConfigObservable() const = 0;
    virtual PromptConfigModel promptConfigValue() const = 0;
    virtual Observable<LimitConfigModel> limitConfigObservable() const = 0;
    virtual LimitConfigModel limitConfigValue() const = 0;
    // Onboarding is handed out as raw text, not as a decoded model; interpreting it is left to the
    // reader.
    virtual Observable<std::string> onboardingConfigObservable() const = 0;
    virtual std::string onboardingConfigValue() const = 0;
    virtual Observable<AdsConfigModel> adsConfigObservable() const = 0;
    virtual AdsConfigModel adsConfigValue() const = 0;
    // In RemoteConfigManagerImpl this turns true at the end of each decode pass, after every other
    // value has been published. A subscriber can wait on it before reading the rest.
    virtual Observable<bool> didGetConfigObservable() const = 0;
    virtual bool didGetConfigValue() const = 0;
};

}  // namespace vireloom
