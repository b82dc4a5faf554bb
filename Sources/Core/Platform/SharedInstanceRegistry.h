#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace vireloom {

// Remembers every process-wide instance that a `shared()` function has made, in the order they were
// made, so that tests can take them all out and start the next test on a fresh world. The app
// itself never does.
class SharedInstanceRegistry {
public:
    // Takes an instance out of its `shared()` (the next use makes a new one) and hands it over.
    using Detach = std::function<std::shared_ptr<void>()>;

    // Records how to take out an instance that has just been made.
    static void made(Detach detach);
    // Takes out every instance, latest made first (it may hold on to earlier ones), in that order.
    // The caller decides when they die: tests keep them until the test's own objects are gone.
    // Tests only, while no other thread makes or uses instances.
    static std::vector<std::shared_ptr<void>> detachAllForTesting();
};

}  // namespace vireloom
