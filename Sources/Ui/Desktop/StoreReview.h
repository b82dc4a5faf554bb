#pragma once
#include <QString>
#include <vector>

namespace vireloom {

class Window;

// Stand-in for the store's review calls. The desktop has no app store: a review request is
// recorded (tests read it) and noted on the console, and shows nothing (whether a prompt appears is
// the platform's decision anyway); a write-review link has no program to open it, so opening
// reports failure.
class StoreReview {
public:
    // Asks for the system review prompt in `window`; nothing is asked without a window.
    static void requestReview(Window* window);
    static int requestCount();
    static void resetForTesting();
    // Opens the store's write-review page; true when it was opened.
    static bool openWriteReviewLink(const QString& link);

    // Tests: while alive, requests and links are recorded here and opening answers `answer`.
    class Recorder {
    public:
        explicit Recorder(bool answer = true);
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;
        int reviewRequests = 0;
        std::vector<QString> links;
        bool answer;
    };
};

}  // namespace vireloom
