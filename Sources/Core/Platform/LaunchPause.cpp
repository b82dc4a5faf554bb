/*
 * Holds a process-wide atomic switch, on at start, that decides whether block sleeps the calling
 * thread for one second.
 */
#include "LaunchPause.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vireloom {

namespace {
std::atomic<bool> enabled{true};
}

void LaunchPause::block() {
    if (enabled) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void LaunchPause::setEnabled(bool value) { enabled = value; }
bool LaunchPause::isEnabled() { return enabled; }

}  // namespace vireloom
