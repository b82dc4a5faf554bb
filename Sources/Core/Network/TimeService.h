#pragma once
#include <cstdint>

namespace vireloom {

// The device clock in whole seconds, for the access-token check.
class TimeService {
public:
    static TimeService& shared();
    // Seconds since 1970, truncated toward zero.
    std::int64_t now() const;
};

}  // namespace vireloom
