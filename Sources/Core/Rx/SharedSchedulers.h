#pragma once
#include "Scheduler.h"

namespace vireloom {

// The app-wide scheduler set, made once. `main` delivers to the UI thread; the others are serial
// queues off the main thread. `background` is also the store's writer; `storeReader` takes the store's
// long reads (the library's load, the whole file's check), so that no write and no request of the
// person waits behind them.
struct SharedSchedulers {
    SchedulerPtr main;
    SchedulerPtr background;
    SchedulerPtr utility;
    SchedulerPtr userInteractive;
    SchedulerPtr storeReader;
};

// A set around the given main scheduler, with fresh serial queues timed by it.
SharedSchedulers makeSharedSchedulers(SchedulerPtr main);

// The shared set; on first use without an installed one, a plain run loop is the main scheduler.
const SharedSchedulers& sharedSchedulers();
// Installs the set the process uses (the app installs the Qt loop, tests the virtual one).
void setSharedSchedulers(SharedSchedulers set);
// Ends the sets that setSharedSchedulers replaced (their queues finish the item in hand and stop).
// Tests call it between tests, once nothing holds those schedulers any more.
void releaseRetiredSchedulersForTesting();

}  // namespace vireloom
