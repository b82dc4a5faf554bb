/*
 * Opens the settings store once, on the background queue at launch, and hands it to whoever first
 * asks for it. start() queues the opening, which builds the store, reads the first-open flag and
 * brightness, wakes any waiter and schedules opened() on the main queue. make() takes the
 * opening's result, blocking until it is done, or builds a store directly when start() never ran.
 * opened() then runs the callbacks queued by whenOpen().
 */
#include "StoreOpening.h"

#include <condition_variable>
#include <utility>

#include "Io/AppPaths.h"
#include "Io/OpeningStop.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"
#include "Rx/SharedSchedulers.h"
#include "UserDefaultService.h"

namespace vireloom {

namespace {
SharedInstance<StoreOpening>& sharedSlot() {
    // Allocated with new and never deleted, so the slot is never destroyed at program exit.
    static auto& slot = *new SharedInstance<StoreOpening>();
    return slot;
}
}  // namespace

// The store as the opening's queue made it, handed over once.
struct StoreOpening::Opening {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::shared_ptr<UserDefaultService> store;
    LaunchReads reads;
    std::shared_ptr<OpeningStop> stop = std::make_shared<OpeningStop>();
};

StoreOpening& StoreOpening::shared() { return *sharedSlot(); }

StoreOpening::StoreOpening() = default;

void StoreOpening::start() {
    std::shared_ptr<Opening> opening;
    {
        std::lock_guard lock(mutex_);
        // A second start() does nothing; make() also sets started_ when it builds the store
        // without an opening.
        if (started_) return;
        started_ = true;
        opening_ = opening = std::make_shared<Opening>();
    }
    // On the library's queue: its load and its writes, queued later, find the store open and checked.
    std::weak_ptr<bool> alive = alive_;
    // this is captured as a raw pointer; the main-queue step calls opened() only while the weak
    // alive_ token can still be locked.
    sharedSchedulers().background->schedule([this, alive, opening, folder = AppPaths::dataFolder()] {
        auto store = std::make_shared<UserDefaultService>(folder, opening->stop);
        LaunchReads reads;
        // Once stopped, the launch reads are skipped and keep their default values.
        if (!opening->stop->stopped()) reads = {store->isFirstOpen(), store->readOption().brightness};
        {
            std::lock_guard lock(opening->mutex);
            opening->reads = reads;
            opening->store = std::move(store);
            // done, reads and store are set together under the opening's mutex, which make() waits
            // on, so make() never sees one without the others.
            opening->done = true;
        }
        opening->finished.notify_all();
        sharedSchedulers().main->schedule([this, alive] {
            if (alive.lock()) opened();
        });
    });
}

bool StoreOpening::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void StoreOpening::whenOpen(std::function<void()> then) {
    // Runs the callback at once if the store is open; otherwise keeps it until opened() runs it.
    if (isOpen()) {
        then();
        return;
    }
    waiting_.push_back(std::move(then));
}

void StoreOpening::stop() {
    std::lock_guard lock(mutex_);
    // Stops both the opening still in progress, if any, and the stop the built store holds.
    if (opening_) opening_->stop->stop();
    if (stop_) stop_->stop();
}

StoreOpening::LaunchReads StoreOpening::launchReads() const {
    {
        std::lock_guard lock(mutex_);
        // Cached once make() has collected the opening's reads; until then they are read from the
        // shared store.
        if (launchReads_) return *launchReads_;
    }
    const auto& store = UserDefaultService::shared();
    return {store.isFirstOpen(), store.readOption().brightness};
}

void StoreOpening::opened() {
    UserDefaultService::shared();  // takes the store the opening made
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    // The list is swapped out before it is run. A callback that calls whenOpen then finds open_
    // true and runs at once, instead of changing the list being walked.
    auto waiting = std::exchange(waiting_, {});
    for (auto& then : waiting) then();
}

std::shared_ptr<UserDefaultService> StoreOpening::make() {
    std::shared_ptr<Opening> opening;
    {
        std::lock_guard lock(mutex_);
        // The opening is taken at most once; a later make() finds none and builds a new store.
        opening = std::exchange(opening_, nullptr);
        // When start() never ran, marks the store both started and open, so a later start() does
        // nothing and whenOpen callbacks run at once.
        if (!started_) started_ = open_ = true;
    }
    if (!opening) {
        // Without an opening, the store is built here on the caller's thread, with its own stop.
        auto stop = std::make_shared<OpeningStop>();
        {
            std::lock_guard own(mutex_);
            stop_ = stop;
        }
        return std::make_shared<UserDefaultService>(AppPaths::dataFolder(), std::move(stop));
    }
    {
        // The store keeps its stop for good: a salvage of damage found later is stopped by it too.
        std::lock_guard own(mutex_);
        stop_ = opening->stop;
    }
    std::unique_lock lock(opening->mutex);
    if (!opening->done) Console::log("Settings store: used before it was open; waiting for its opening");
    // The wait returns at once when done is already set; it blocks only in the case logged above.
    opening->finished.wait(lock, [&] { return opening->done; });
    {
        std::lock_guard own(mutex_);
        launchReads_ = opening->reads;
    }
    // Moves the store out, so the opening no longer holds it.
    return std::move(opening->store);
}

}  // namespace vireloom
