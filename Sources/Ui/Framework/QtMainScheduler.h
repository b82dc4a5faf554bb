#pragma once
#include "Rx/MainSchedulerBase.h"

namespace vireloom {

// The main scheduler on the Qt event loop: work runs on the GUI thread, posted from any thread.
class QtMainScheduler : public MainSchedulerBase {
public:
    Disposable schedule(std::function<void()> work) override;
    Disposable scheduleAfter(double seconds, std::function<void()> work) override;
    bool isCurrentThread() const override;
};

// Installs the Qt loop as the app's main scheduler, with fresh serial queues beside it.
void installQtSchedulers();

}  // namespace vireloom
