#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vireloom {

class OpeningStop;
class UserDefaultService;

// The opening of the shared settings store at launch. Opening the store and checking it (SQLite's
// `PRAGMA quick_check` reads every page) takes seconds for a large library, so the launch starts it on
// the library's serial queue and shows the launch picture meanwhile. The store comes back through the
// main scheduler and becomes `UserDefaultService::shared()` on the main thread; what waits for it runs
// then, in the order it asked. Nothing reads or writes the store before then. Main thread only, but for
// `make`.
class StoreOpening {
public:
    static StoreOpening& shared();

    StoreOpening();
    StoreOpening(const StoreOpening&) = delete;
    StoreOpening& operator=(const StoreOpening&) = delete;

    // Starts opening the shared store over the data folder, once. A shared store made already is open.
    void start();
    // Whether the shared store is in.
    bool isOpen() const;
    // Runs `then` once the shared store is in: at once when it is, else on the main thread when it comes.
    void whenOpen(std::function<void()> then);

    // Ends an opening still under way at once (the app is closing): its check is interrupted and the
    // store it makes is not open. A salvage or replacement of damage the open store met later ends too,
    // leaving the damaged file for the next start. Any thread.
    void stop();

    // What the launch reads first, read by the opening off the main thread (so that damage a first read
    // meets is handled there); read now from a shared store made without an opening. Once the store is in.
    struct LaunchReads {
        bool firstOpen = true;
        float brightness = 1.0f;
    };
    LaunchReads launchReads() const;

    // Makes the store behind `UserDefaultService::shared()`: the one the opening makes, waited for while
    // it runs (a use before the opening has come back: the launch makes none, the end of the process
    // may), else one made now on the calling thread.
    std::shared_ptr<UserDefaultService> make();

private:
    struct Opening;

    // On the main thread, once the opening has made the store.
    void opened();

    mutable std::mutex mutex_;
    bool started_ = false;              // an opening started, or a store made at once
    std::shared_ptr<Opening> opening_;  // from start() until the store it made is taken
    std::shared_ptr<OpeningStop> stop_;  // the taken store's: a stop ends its salvage or replacement too
    bool open_ = false;
    std::optional<LaunchReads> launchReads_;  // as the opening read them
    std::vector<std::function<void()>> waiting_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vireloom
