/*
 * Records detach functions under one mutex in creation order; detachAllForTesting() empties that
 * list, calls each newest first and keeps the non-null instances they return.
 */
#include "SharedInstanceRegistry.h"

#include <mutex>

namespace vireloom {

namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::vector<SharedInstanceRegistry::Detach>& detaches() {
    static auto* list = new std::vector<SharedInstanceRegistry::Detach>();  // never destroyed, like the instances
    return *list;
}
}  // namespace

void SharedInstanceRegistry::made(Detach detach) {
    std::lock_guard lock(registryMutex());
    detaches().push_back(std::move(detach));
}

std::vector<std::shared_ptr<void>> SharedInstanceRegistry::detachAllForTesting() {
    std::vector<Detach> list;
    {
        std::lock_guard lock(registryMutex());
        // Swapping leaves the shared list empty, so the detaches run without the lock held and
        // each one runs only once.
        list.swap(detaches());
    }
    std::vector<std::shared_ptr<void>> instances;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto instance = (*it)()) instances.push_back(std::move(instance));
    return instances;
}

}  // namespace vireloom
