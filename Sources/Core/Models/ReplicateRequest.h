/*
 * Declares the speech request body and its nested Input, whose members map one to one onto JSON
 * keys. Only speed may be absent; the numeric settings default to zero and the texts to empty.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "Models/JsonCoding.h"

namespace vireloom {

// The body of a speech prediction's creation request.
struct ReplicateRequest {
    struct Input {
        std::string prompt;  // "Chapter <n>,<title>,<content>"
        std::string voice;
        // Optional in the type, but makeSpeechRequest always assigns it from the voice settings.
        std::optional<float> speed;
        std::int64_t style = 0;
        float stability = 0;
        std::string language_code;
        float similarity_boost = 0;

        bool operator==(const Input&) const = default;
    };
    Input input;

    bool operator==(const ReplicateRequest&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ReplicateRequest::Input& value);
bool fromJson(const nlohmann::json& in, ReplicateRequest::Input& out);
void toJson(nlohmann::ordered_json& out, const ReplicateRequest& value);
bool fromJson(const nlohmann::json& in, ReplicateRequest& out);

}  // namespace vireloom
