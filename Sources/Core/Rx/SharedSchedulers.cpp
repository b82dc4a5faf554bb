#include "SharedSchedulers.h"

#include <mutex>
#include <vector>

#include "RunLoopScheduler.h"
#include "SerialQueueScheduler.h"

namespace vireloom {

SharedSchedulers makeSharedSchedulers(SchedulerPtr main) {
    SharedSchedulers set;
    set.main = main;
    set.background = std::make_shared<SerialQueueScheduler>("background", main);
    set.utility = std::make_shared<SerialQueueScheduler>("utility", main);
    set.userInteractive = std::make_shared<SerialQueueScheduler>("userInteractive", main);
    set.storeReader = std::make_shared<SerialQueueScheduler>("storeReader", main);
    return set;
}

namespace {
std::mutex& setMutex() {
    static std::mutex m;
    return m;
}
// Deliberately never destroyed: worker threads may still run while the process exits.
SharedSchedulers*& current() {
    static SharedSchedulers* set = nullptr;
    return set;
}
// Sets replaced by a later one: kept alive, streams made earlier may still hold their schedulers.
std::vector<SharedSchedulers*>& retired() {
    static auto* list = new std::vector<SharedSchedulers*>();
    return *list;
}
}  // namespace

const SharedSchedulers& sharedSchedulers() {
    std::lock_guard lock(setMutex());
    if (!current()) current() = new SharedSchedulers(makeSharedSchedulers(std::make_shared<RunLoopScheduler>()));
    return *current();
}

void setSharedSchedulers(SharedSchedulers set) {
    std::lock_guard lock(setMutex());
    if (current()) retired().push_back(current());
    current() = new SharedSchedulers(std::move(set));
}

void releaseRetiredSchedulersForTesting() {
    std::vector<SharedSchedulers*> sets;
    {
        std::lock_guard lock(setMutex());
        sets.swap(retired());
    }
    for (SharedSchedulers* set : sets) delete set;  // joins their worker threads
}

}  // namespace vireloom
