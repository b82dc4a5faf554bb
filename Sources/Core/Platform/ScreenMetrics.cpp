/*
 * Keeps the current screen size under a mutex, starting at the phone's 393 × 852.
 */
#include "ScreenMetrics.h"

#include <algorithm>
#include <mutex>

namespace vireloom {

namespace {
std::mutex metricsMutex;
ScreenSize current;
}  // namespace

ScreenSize ScreenMetrics::size() {
    std::lock_guard lock(metricsMutex);
    return current;
}

void ScreenMetrics::setSize(ScreenSize size) {
    std::lock_guard lock(metricsMutex);
    current = size;
}

// At the default width of 393 the scale is exactly 1.
double ScreenMetrics::scale() { return size().width / 393.0; }

ScreenSize ScreenMetrics::fitting(ScreenSize room) {
    const ScreenSize phone;
    // For example, a room of 1440 × 700 gives 393 × 700.
    return {std::min(phone.width, room.width), std::min(phone.height, room.height)};
}

}  // namespace vireloom
