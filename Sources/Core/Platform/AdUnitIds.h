#pragma once
#include <string>

namespace vireloom {

// The ad unit identifiers of the deployment: each its environment variable when set, else its
// AppInfo key, else a local name (the stand-in ad network serves nothing either way).
class AdUnitIds {
public:
    static std::string interstitialPrimary();   // VIRELOOM_INTERSTITIAL_UNIT_ID, "interstitialUnitId"
    static std::string interstitialFallback();  // VIRELOOM_INTERSTITIAL_FALLBACK_UNIT_ID, "interstitialFallbackUnitId"
    static std::string appOpen();               // VIRELOOM_APP_OPEN_UNIT_ID, "appOpenUnitId"
};

}  // namespace vireloom
