/*
 * Holds the process-wide MiniPlayerControl in a slot that setShared can replace; shared() returns
 * whatever the slot holds at the time of the call.
 */
#include "MiniPlayerControl.h"

#include <atomic>

#include "Platform/SharedInstance.h"

namespace vireloom {

namespace {
SharedInstance<MiniPlayerControl>& slot() {
    static auto& control = *new SharedInstance<MiniPlayerControl>();
    return control;
}
}  // namespace

MiniPlayerControl& MiniPlayerControl::shared() { return *slot(); }

void MiniPlayerControl::setShared(std::shared_ptr<MiniPlayerControl> control) { slot().set(std::move(control)); }

}  // namespace vireloom
