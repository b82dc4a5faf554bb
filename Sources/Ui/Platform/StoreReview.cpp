#include "StoreReview.h"

#include <atomic>

#include "Platform/Console.h"

namespace vireloom {

namespace {
std::atomic<int> requests{0};
}

void StoreReview::requestReview(Window* window) {
    if (!window) return;
    ++requests;
    Console::log("Store review requested");
}

int StoreReview::requestCount() { return requests; }

void StoreReview::resetForTesting() { requests = 0; }

}  // namespace vireloom
