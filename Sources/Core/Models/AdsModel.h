#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The stored ads record: when an interstitial was last shown.
struct AdsModel {
    std::int64_t interstitialLastTime = 0;

    bool operator==(const AdsModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const AdsModel& value);
bool fromJson(const nlohmann::json& in, AdsModel& out);

}  // namespace vireloom
