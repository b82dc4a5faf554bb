/*
 * Keeps the shared brightness provider in one static shared_ptr, which is read and replaced with
 * atomic shared_ptr operations, and clamps what the provider reports.
 */
#include "BrightnessProvider.h"

#include <algorithm>
#include <cmath>

namespace vireloom {

namespace {
std::shared_ptr<BrightnessProvider>& slot() {
    static std::shared_ptr<BrightnessProvider> provider = std::make_shared<StoredBrightnessProvider>();
    return provider;
}
}  // namespace

float StoredBrightnessProvider::brightness() const { return value_; }

void StoredBrightnessProvider::setBrightness(float value) { value_ = value; }

BrightnessProvider& brightnessProvider() { return *std::atomic_load(&slot()); }

void setBrightnessProvider(std::shared_ptr<BrightnessProvider> provider) {
    // A null argument installs a new stored provider reading 1.0, so the slot is never empty.
    std::atomic_store(&slot(), provider ? std::move(provider)
                                        : std::shared_ptr<BrightnessProvider>(std::make_shared<StoredBrightnessProvider>()));
}

float screenBrightness() {
    float value = brightnessProvider().brightness();
    if (std::isnan(value)) return 1.0f;
    // For example, 1.4 reads as 1 and -0.2 reads as 0.
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace vireloom
