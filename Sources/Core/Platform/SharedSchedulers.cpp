#include "SharedSchedulers.h"

#include <mutex>

#include "RunLoopScheduler.h"
#include "SerialQueueScheduler.h"

namespace vireloom {

SharedSchedulers makeSharedSchedulers(SchedulerPtr main) {
    SharedSchedulers set;
    set.main = main;
    set.background = std::make_shared<SerialQueueScheduler>("background", main);
    set.utility = std::make_shared<SerialQueueScheduler>("utility", main);
    set.userInteractive = std::make_shared<SerialQueueScheduler>("userInteractive", main);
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
}  // namespace

const SharedSchedulers& sharedSchedulers() {
    std::lock_guard lock(setMutex());
    if (!current()) current() = new SharedSchedulers(makeSharedSchedulers(std::make_shared<RunLoopScheduler>()));
    return *current();
}

void setSharedSchedulers(SharedSchedulers set) {
    std::lock_guard lock(setMutex());
    // Old sets are kept alive: streams made earlier may still hold their schedulers by reference.
    current() = new SharedSchedulers(std::move(set));
}

}  // namespace vireloom
