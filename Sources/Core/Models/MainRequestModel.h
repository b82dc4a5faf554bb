#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The answer format asked of the model.
struct FormatType {
    std::string type;

    bool operator==(const FormatType&) const = default;
};

void toJson(nlohmann::ordered_json& out, const FormatType& value);
bool fromJson(const nlohmann::json& in, FormatType& out);

// One message of the conversation that is sent.
struct MessageModel {
    std::string role;
    std::string content;

    bool operator==(const MessageModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const MessageModel& value);
bool fromJson(const nlohmann::json& in, MessageModel& out);

// The body of a chat request.
struct MainRequestModel {
    std::string model;
    std::optional<FormatType> response_format;
    std::vector<MessageModel> messages;

    bool operator==(const MainRequestModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const MainRequestModel& value);
bool fromJson(const nlohmann::json& in, MainRequestModel& out);

}  // namespace vireloom
