#pragma once
#include <functional>

#include "Platform/Disposable.h"

namespace vireloom {

// A timer on the main scheduler that runs `work` every `interval` seconds until disposed.
class RepeatingTimer {
public:
    static Disposable scheduleOnMain(double interval, std::function<void()> work);
};

}  // namespace vireloom
