#pragma once
#include <atomic>
#include <memory>

namespace vireloom {

// The main screen's brightness, 0 to 1. The core keeps a plain value (1.0 until set); the UI registers
// the real screen at start-up.
class BrightnessProvider {
public:
    virtual ~BrightnessProvider() = default;
    virtual float brightness() const = 0;
    virtual void setBrightness(float value) = 0;
};

// Holds the value in memory: the stand-in when no screen is attached.
class StoredBrightnessProvider : public BrightnessProvider {
public:
    float brightness() const override;
    void setBrightness(float value) override;

private:
    std::atomic<float> value_{1.0f};
};

BrightnessProvider& brightnessProvider();
// Replaces the shared provider; nullptr restores a fresh in-memory one.
void setBrightnessProvider(std::shared_ptr<BrightnessProvider> provider);
// The provider's value kept within 0 to 1 (a value that is not a number reads as 1).
float screenBrightness();

}  // namespace vireloom
