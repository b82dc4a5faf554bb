#include "MiniPlayerControl.h"

#include <atomic>

namespace vireloom {

namespace {
std::shared_ptr<MiniPlayerControl>& slot() {
    static std::shared_ptr<MiniPlayerControl> control = std::make_shared<MiniPlayerControl>();
    return control;
}
}  // namespace

MiniPlayerControl& MiniPlayerControl::shared() { return *std::atomic_load(&slot()); }

void MiniPlayerControl::setShared(std::shared_ptr<MiniPlayerControl> control) {
    std::atomic_store(&slot(), control ? std::move(control) : std::make_shared<MiniPlayerControl>());
}

}  // namespace vireloom
