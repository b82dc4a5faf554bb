/*
 * Declares the chat model names and text-to-speech settings as plain records with JSON coding and
 * memberwise equality.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// Voice settings of the text-to-speech service.
struct SpeechConfigModel {
    std::string voice;
    // An integer in JSON: 2 and 2.0 are accepted, 2.5 and true are not.
    std::int64_t style = 0;
    // The zero defaults only seed the scratch record readFields decodes into; a failed decode
    // leaves the target untouched.
    float speed = 0;
    float stability = 0;
    float similarity_boost = 0;

    bool operator==(const SpeechConfigModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const SpeechConfigModel& value);
bool fromJson(const nlohmann::json& in, SpeechConfigModel& out);

// The chat model names and the voice settings.
struct ModelConfigModel {
    std::string main;
    std::string search;
    SpeechConfigModel text2speech;

    bool operator==(const ModelConfigModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ModelConfigModel& value);
bool fromJson(const nlohmann::json& in, ModelConfigModel& out);

}  // namespace vireloom
