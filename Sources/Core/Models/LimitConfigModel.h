#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The limits of searches, the recent list and suggestions.
struct LimitConfigModel {
    // The JSON keys, which differ from the field names.
    enum class CodingKeys { loadMore, inputSearch, bookRecentlyCount, updateSuggestionRequestCount };
    static std::string rawValue(CodingKeys key);
    static std::optional<CodingKeys> codingKeyFromRawValue(std::string_view raw);

    std::int64_t loadMore = 0;
    std::int64_t inputSearch = 0;
    std::int64_t bookRecentlyCount = 0;
    std::int64_t updateSuggestionRequestCount = 0;

    bool operator==(const LimitConfigModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const LimitConfigModel& value);
bool fromJson(const nlohmann::json& in, LimitConfigModel& out);

}  // namespace vireloom
