#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The key of the text-to-speech service. A secret: never printed or logged.
struct APIKeyConfigModel {
    std::string text2speech;

    bool operator==(const APIKeyConfigModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const APIKeyConfigModel& value);
bool fromJson(const nlohmann::json& in, APIKeyConfigModel& out);

}  // namespace vireloom
