/*
 * Declares the three records of a chat reply, nested as envelope, choice and message, with their
 * JSON coding functions and memberwise equality.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The message inside an answer.
struct MessageResponse {
    std::string role;
    std::string content;

    bool operator==(const MessageResponse&) const = default;
};

void toJson(nlohmann::ordered_json& out, const MessageResponse& value);
bool fromJson(const nlohmann::json& in, MessageResponse& out);

// One answer of the reply.
struct ChoicesModel {
    // Required when decoding: a choice without a "message" object fails, and inside the list it
    // fails the whole reply.
    MessageResponse message;

    bool operator==(const ChoicesModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ChoicesModel& value);
bool fromJson(const nlohmann::json& in, ChoicesModel& out);

// The reply envelope of the chat service.
struct MainResponseModel {
    // Kept in the order of the reply's array; decoding replaces the list only when every element
    // decodes.
    std::vector<ChoicesModel> choices;

    bool operator==(const MainResponseModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const MainResponseModel& value);
bool fromJson(const nlohmann::json& in, MainResponseModel& out);

}  // namespace vireloom
