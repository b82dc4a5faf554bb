/*
 * Declares the endpoint model with its JSON writer and reader, both defined over one field table
 * in the matching source.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The endpoint of the text-to-speech service.
struct APIEndPointConfigModel {
    std::string text2speech;

    bool operator==(const APIEndPointConfigModel&) const = default;
};

// The writer fills an ordered_json, while the reader takes a plain json.
void toJson(nlohmann::ordered_json& out, const APIEndPointConfigModel& value);
bool fromJson(const nlohmann::json& in, APIEndPointConfigModel& out);

}  // namespace vireloom
