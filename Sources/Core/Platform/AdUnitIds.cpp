/*
 * Gives the ad unit ids, each read from a bundle setting named by an environment variable and key,
 * falling back to a fixed id.
 */
#include "AdUnitIds.h"

#include "Io/Bundle.h"

namespace vireloom {

namespace {
std::string settingOr(const char* env, const char* key, const char* fallback) {
    std::string value = Bundle::main().setting(env, key);
    // An empty setting counts as unset and yields the fallback.
    return value.empty() ? fallback : value;
}
}  // namespace

std::string AdUnitIds::interstitialPrimary() {
    return settingOr("VIRELOOM_INTERSTITIAL_UNIT_ID", "interstitialUnitId", "interstitial-primary");
}
std::string AdUnitIds::interstitialFallback() {
    return settingOr("VIRELOOM_INTERSTITIAL_FALLBACK_UNIT_ID", "interstitialFallbackUnitId", "interstitial-fallback");
}
std::string AdUnitIds::appOpen() { return settingOr("VIRELOOM_APP_OPEN_UNIT_ID", "appOpenUnitId", "app-open"); }

}  // namespace vireloom
