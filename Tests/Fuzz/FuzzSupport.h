#pragma once
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Models/JsonCoding.h"

namespace vireloom::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Decodes `text` as T; what decodes must encode and decode again to the same value.
template <class T>
void decodeAndRoundTrip(std::string_view text) {
    auto value = decodeJsonText<T>(text);
    if (!value) return;
    auto encoded = encodeJsonText(*value);
    if (!encoded) return;  // text that is not UTF-8 is not written
    auto again = decodeJsonText<T>(*encoded);
    if (!again || !(*again == *value)) std::abort();
}

}  // namespace vireloom::fuzz
