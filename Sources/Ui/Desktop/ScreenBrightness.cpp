/*
 * Brightness is imitated with a black overlay. setBrightness clamps the value and attach stores
 * the window, and both call apply. apply sizes, colours and raises a click-through overlay whose
 * alpha grows as brightness falls, and hides it at full brightness. install makes a new instance
 * the brightness provider.
 */
#include "ScreenBrightness.h"

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Extensions/ViewExtensions.h"
#include "Framework/Window.h"

namespace vireloom {

namespace {
// The dark layer: never takes a click.
class DimView : public QWidget {
public:
    explicit DimView(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};
}  // namespace

std::shared_ptr<ScreenBrightness> ScreenBrightness::install() {
    auto provider = std::make_shared<ScreenBrightness>();
    setBrightnessProvider(provider);
    return provider;
}

double ScreenBrightness::dimOpacity(float brightness) {
    // NaN counts as full brightness; for example, brightness 0.25 gives 0.75 × kMaxDim.
    const double b = std::isnan(brightness) ? 1.0 : std::clamp(static_cast<double>(brightness), 0.0, 1.0);
    return (1.0 - b) * kMaxDim;
}

void ScreenBrightness::setBrightness(float value) {
    value_ = std::isnan(value) ? 1.0f : std::clamp(value, 0.0f, 1.0f);
    apply();
}

QWidget* ScreenBrightness::dimView() const { return dim_; }

void ScreenBrightness::attach(Window* window) {
    window_ = window;
    apply();
}

// Nothing happens until a window is attached. The overlay is made once, then recoloured, resized
// to the window and raised on each call.
void ScreenBrightness::apply() {
    if (!window_) return;
    const double opacity = dimOpacity(value_);
    if (opacity <= 0) {
        if (dim_) dim_->hide();
        return;
    }
    if (!dim_) {
        dim_ = new DimView;
        window_->addOverlayView(dim_);
    }
    // Opacity 0.4 gives alpha lround(102) = 102.
    fillBackground(dim_, QColor(0, 0, 0, static_cast<int>(std::lround(opacity * 255))));
    dim_->setGeometry(window_->rect());
    dim_->show();
    dim_->raise();
}

}  // namespace vireloom
