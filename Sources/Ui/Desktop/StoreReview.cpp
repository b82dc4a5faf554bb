/*
 * Counts review requests in a process-wide atomic and, while a test Recorder exists, also records
 * requests and write-review links in it. The most recently made Recorder is the current one, and a
 * Recorder clears the pointer on destruction only if it is still current.
 */
#include "StoreReview.h"

#include <atomic>

#include "Platform/Console.h"

namespace vireloom {

namespace {
std::atomic<int> requests{0};
StoreReview::Recorder* gRecorder = nullptr;
}  // namespace

StoreReview::Recorder::Recorder(bool answer) : answer(answer) { gRecorder = this; }
StoreReview::Recorder::~Recorder() {
    if (gRecorder == this) gRecorder = nullptr;
}

void StoreReview::requestReview(Window* window) {
    if (!window) return;
    ++requests;
    if (gRecorder) ++gRecorder->reviewRequests;
    Console::log("Store review requested");
}

int StoreReview::requestCount() { return requests; }

void StoreReview::resetForTesting() { requests = 0; }

bool StoreReview::openWriteReviewLink(const QString& link) {
    if (gRecorder) {
        gRecorder->links.push_back(link);
        return gRecorder->answer;
    }
    return false;
}

}  // namespace vireloom
