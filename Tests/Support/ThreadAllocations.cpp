/*
 * Unless a sanitizer is built in, replaces the global operator new and delete so that each
 * requested size is added to a counter of the calling thread while that counter is on.
 * `ThreadAllocations` turns the counter on, remembers the starting total and the earlier on/off
 * state, and restores that state when it ends, so nested instances each see their own bytes.
 */
#include "ThreadAllocations.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VIRELOOM_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
#define VIRELOOM_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VIRELOOM_COUNT_ALLOCATIONS
#define VIRELOOM_COUNT_ALLOCATIONS 1
#endif

namespace {
struct Counter {
    bool on;
    std::size_t bytes;
};
// Because it is constinit, the counter needs no runtime initialization, even when operator new
// itself touches it first on a thread.
constinit thread_local Counter counter{false, 0};
}  // namespace

#if VIRELOOM_COUNT_ALLOCATIONS
// Every other form of new and delete (arrays, nothrow, aligned) ends in these or in malloc and free.
void* operator new(std::size_t size) {
    if (counter.on) counter.bytes += size;
    // malloc(0) may return null, so asking for one byte gives a zero-size new a usable pointer.
    // The counter still records the requested size, not any rounding malloc does.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace vireloom::test {

ThreadAllocations::ThreadAllocations() : start_(counter.bytes), wasCounting_(counter.on) { counter.on = true; }

ThreadAllocations::~ThreadAllocations() { counter.on = wasCounting_; }

std::size_t ThreadAllocations::bytes() const { return counter.bytes - start_; }

bool ThreadAllocations::counted() { return VIRELOOM_COUNT_ALLOCATIONS != 0; }

}  // namespace vireloom::test
