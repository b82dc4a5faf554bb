#pragma once
#include <QPointer>
#include <atomic>
#include <memory>

#include "Platform/BrightnessProvider.h"

class QWidget;

namespace vireloom {

class Window;

// The screen brightness stand-in: a value 0 to 1 that the app shows by dimming its window with a
// dark layer above every screen (a desktop app may not change the monitor's own brightness).
class ScreenBrightness : public BrightnessProvider {
public:
    // Registers a new one as the core's brightness provider and returns it. Do this before the
    // settings store is opened: it reads the brightness when it is made, on the queue that opens it.
    static std::shared_ptr<ScreenBrightness> install();

    float brightness() const override { return value_; }
    // Kept within 0 to 1 (not a number counts as 1); applied to the attached window at once.
    void setBrightness(float value) override;

    // The window to dim; the value so far is applied to it now.
    void attach(Window* window);
    // The dark layer's opacity for a brightness: none at 1, at most kMaxDim at 0, so the screen
    // stays readable.
    static double dimOpacity(float brightness);
    static constexpr double kMaxDim = 0.7;

    QWidget* dimView() const;

private:
    void apply();

    std::atomic<float> value_{1.0f};  // a desktop window starts at full brightness
    QPointer<Window> window_;
    QPointer<QWidget> dim_;
};

}  // namespace vireloom
