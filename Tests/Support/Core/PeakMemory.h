#pragma once
#include <cstddef>

namespace vireloom::test {

// Whether the process runs under AddressSanitizer, whose quarantine and shadow memory make resident
// sizes say nothing about the code's own use: memory bounds are checked only without it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

// Starts measuring the process's peak resident memory afresh.
void resetPeakMemory();
// The process's peak resident memory since the last resetPeakMemory(), in bytes.
std::size_t peakMemory();
// The process's resident memory now, in bytes.
std::size_t residentMemory();
// How far the peak since the last resetPeakMemory() rose above `before` (a residentMemory() reading),
// in bytes; 0 when it did not (the kernel updates the peak lazily).
std::size_t peakGrowthSince(std::size_t before);

}  // namespace vireloom::test
