#pragma once
#include <cstddef>

namespace vireloom::test {

// Whether the process runs under a sanitizer (address, thread, memory), whose shadow memory and
// quarantines make resident sizes say nothing about the code's own use: memory bounds are checked
// only without one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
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
