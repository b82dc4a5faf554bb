#pragma once

namespace vireloom {

class Window;

// Stands in for the platform's review prompt: the desktop has none, so a request is only recorded
// (tests read it) and noted on the console. Whether a prompt shows is never the app's decision.
class StoreReview {
public:
    // Asks for a review in `window`; nothing is asked without a window.
    static void requestReview(Window* window);
    static int requestCount();
    static void resetForTesting();
};

}  // namespace vireloom
