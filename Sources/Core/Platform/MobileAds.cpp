/*
 * Records in one atomic flag whether start was ever called; nothing clears it.
 */
#include "MobileAds.h"

#include <atomic>

namespace vireloom {

namespace {
std::atomic<bool> started{false};
}

void MobileAds::start() { started = true; }
bool MobileAds::isStarted() { return started; }

}  // namespace vireloom
