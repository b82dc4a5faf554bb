#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// Switch of the home review request.
struct RatingHomeModel {
    bool enable = false;

    bool operator==(const RatingHomeModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const RatingHomeModel& value);
bool fromJson(const nlohmann::json& in, RatingHomeModel& out);

// Switch and threshold of the custom rating popup.
struct CallAPIModel {
    bool enable = false;
    std::int64_t count = 0;

    bool operator==(const CallAPIModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const CallAPIModel& value);
bool fromJson(const nlohmann::json& in, CallAPIModel& out);

// The remote rating switches.
struct RatingPopupRCModel {
    RatingHomeModel home;
    CallAPIModel call_api;

    bool operator==(const RatingPopupRCModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const RatingPopupRCModel& value);
bool fromJson(const nlohmann::json& in, RatingPopupRCModel& out);

}  // namespace vireloom
