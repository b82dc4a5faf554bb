/*
 * Builds a version 4 UUID from 16 bytes drawn from one process-wide 64-bit Mersenne Twister and
 * writes them out as lower-case hex.
 */
#include "Uuid.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

namespace vireloom {

std::string makeUuidString() {
    static std::mutex mutex;
    // Seeded once, on the first call, from eight random_device words; the mutex below guards every
    // draw because the engine is shared.
    static std::mt19937_64 engine{[] {
        std::random_device rd;
        std::seed_seq seed{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seed);
    }()};
    std::array<std::uint8_t, 16> bytes{};
    {
        std::lock_guard lock(mutex);
        for (std::size_t i = 0; i < bytes.size(); i += 8) {
            std::uint64_t v = engine();
            for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(v >> (8 * j));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 hex digits, so 32 digits
        // plus 4 dashes make the 36 characters reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0f]);
    }
    return text;
}

}  // namespace vireloom
