#pragma once
#include <cstddef>

namespace vireloom::test {

// Starts measuring the process's peak resident memory afresh.
void resetPeakMemory();
// The process's peak resident memory since the last resetPeakMemory(), in bytes.
std::size_t peakMemory();

}  // namespace vireloom::test
