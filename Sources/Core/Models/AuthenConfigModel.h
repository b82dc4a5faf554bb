#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The device id and the backend access token with the time it was requested. Never printed or logged.
struct AuthenConfigModel {
    std::string clientId;
    std::string token;
    std::int64_t createTime = 0;

    bool operator==(const AuthenConfigModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const AuthenConfigModel& value);
bool fromJson(const nlohmann::json& in, AuthenConfigModel& out);

}  // namespace vireloom
