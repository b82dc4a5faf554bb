#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// A key-idea chapter summary as the model answers it.
struct ResponseSumChapterModel {
    std::string content;
    std::vector<std::string> ideas;

    bool operator==(const ResponseSumChapterModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ResponseSumChapterModel& value);
bool fromJson(const nlohmann::json& in, ResponseSumChapterModel& out);

}  // namespace vireloom
