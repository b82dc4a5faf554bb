/*
 * Declares the creation reply with id, status and an optional URLs block that holds one "get"
 * link, along with the converters for both levels.
 */
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "Models/JsonCoding.h"

namespace vireloom {

// The reply to a speech prediction's creation request; only `id` is used.
struct ReplicateResponse {
    struct URLs {
        std::string get;

        bool operator==(const URLs&) const = default;
    };
    std::string id;
    std::string status;
    // An empty optional means the reply carried no "urls" block.
    std::optional<URLs> urls;

    bool operator==(const ReplicateResponse&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ReplicateResponse::URLs& value);
bool fromJson(const nlohmann::json& in, ReplicateResponse::URLs& out);
void toJson(nlohmann::ordered_json& out, const ReplicateResponse& value);
bool fromJson(const nlohmann::json& in, ReplicateResponse& out);

}  // namespace vireloom
