#include "ScreenMetrics.h"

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

double ScreenMetrics::scale() { return size().width / 393.0; }

}  // namespace vireloom
