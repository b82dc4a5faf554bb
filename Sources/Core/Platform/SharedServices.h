#pragma once
#include <functional>

namespace vireloom {

// The services the app shares for its whole run are torn down in a known order when it quits, not
// in the unknown order of static destruction. A shared service registers the step that destroys
// it when it is made; the application object holds one Lifetime for the run, and when that ends
// the steps run, the newest service first, while everything older (what it may use) still exists.
class SharedServices {
public:
    // Adds the step that destroys one service.
    static void add(std::function<void()> teardown);
    // Runs and forgets every registered step, newest first (also steps added meanwhile).
    static void tearDown();

    // Held by the application object: tears the services down when it goes.
    class Lifetime {
    public:
        Lifetime() = default;
        ~Lifetime() { tearDown(); }
        Lifetime(const Lifetime&) = delete;
        Lifetime& operator=(const Lifetime&) = delete;
    };
};

}  // namespace vireloom
