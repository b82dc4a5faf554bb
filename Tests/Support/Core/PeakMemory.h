#pragma once
#include <cstddef>

namespace vireloom::test {

// Starts measuring the process's peak resident memory afresh.
void resetPeakMemory();
// The process's peak resident memory since the last resetPeakMemory(), in bytes.
std::size_t peakMemory();
// The process's resident memory now, in bytes.
std::size_t residentMemory();

}  // namespace vireloom::test
