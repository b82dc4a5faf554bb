/*
 * Each request and link goes to the most recently constructed Recorder while one is alive; with
 * none, a request does nothing and a link reports false.
 */
#include "StoreReview.h"


namespace vireloom {

namespace {
StoreReview::Recorder* gRecorder = nullptr;
}  // namespace

StoreReview::Recorder::Recorder(bool answer) : answer(answer) { gRecorder = this; }
StoreReview::Recorder::~Recorder() {
    if (gRecorder == this) gRecorder = nullptr;
}

void StoreReview::requestReview(Window* window) {
    if (!window) return;
    if (gRecorder) ++gRecorder->reviewRequests;
}

bool StoreReview::openWriteReviewLink(const QString& link) {
    if (gRecorder) {
        gRecorder->links.push_back(link);
        return gRecorder->answer;
    }
    return false;
}

}  // namespace vireloom
