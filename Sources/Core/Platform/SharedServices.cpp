#include "SharedServices.h"

#include <mutex>
#include <vector>

namespace vireloom {

namespace {
std::mutex mutex;
std::vector<std::function<void()>>& steps() {
    // Never destroyed: services may still register while the process ends.
    static auto* list = new std::vector<std::function<void()>>();
    return *list;
}
}  // namespace

void SharedServices::add(std::function<void()> teardown) {
    std::lock_guard lock(mutex);
    steps().push_back(std::move(teardown));
}

void SharedServices::tearDown() {
    while (true) {
        std::function<void()> step;
        {
            std::lock_guard lock(mutex);
            if (steps().empty()) return;
            step = std::move(steps().back());
            steps().pop_back();
        }
        step();  // outside the lock: destroying a service may reach another one
    }
}

}  // namespace vireloom
