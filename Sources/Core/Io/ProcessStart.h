#pragma once
#include <string>

namespace vireloom {

// When the process numbered `pid` started (clock ticks after the boot), which tells it from a later one
// given the same number; empty when no such process runs (or /proc cannot tell).
std::string processStart(long long pid);

}  // namespace vireloom
