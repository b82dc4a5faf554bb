#pragma once
#include <cstddef>

namespace vireloom::test {

// The bytes the calling thread asks of operator new from its making until `bytes()` is read (the core
// tests' own operator new counts them). Builds with a sanitizer keep the sanitizer's operator new and
// count nothing: `counted()` is false there.
class ThreadAllocations {
public:
    ThreadAllocations();
    ~ThreadAllocations();
    ThreadAllocations(const ThreadAllocations&) = delete;
    ThreadAllocations& operator=(const ThreadAllocations&) = delete;

    std::size_t bytes() const;
    static bool counted();

private:
    std::size_t start_;
    bool wasCounting_;
};

}  // namespace vireloom::test
