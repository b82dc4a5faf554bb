#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// An API failure held for display.
struct ErrorModel {
    std::string statusCode;
    std::string message;

    bool operator==(const ErrorModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ErrorModel& value);
bool fromJson(const nlohmann::json& in, ErrorModel& out);

// The record of a failure: its integer code as decimal text (-1 gives "-1") and its description, of
// which a popup shows at most the first 4 KB.
ErrorModel makeErrorModel(std::int64_t code, std::string message);

}  // namespace vireloom
