#pragma once

namespace vireloom {

class DisposeBag;
class ViewController;

// Home's side of the rating prompts: once per installation, while the remote home switch is on,
// asks the store for its review prompt 0.7 s after Home's set-up.
class HomeReviewRequest {
public:
    // Runs the home rule; when it lets Home ask, requestStoreReview(home) runs 0.7 s later (the
    // delayed step lives in `bag` and holds Home weakly).
    static void scheduleHomeReviewRequest(ViewController* home, DisposeBag& bag);
    // Asks for the review prompt in Home's window; nothing when Home has no window.
    static void requestStoreReview(ViewController* home);
};

}  // namespace vireloom
