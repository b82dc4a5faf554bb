#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// A detailed chapter summary as the model answers it.
struct ResponseSumDetaikChapterModel {
    std::string content;

    bool operator==(const ResponseSumDetaikChapterModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ResponseSumDetaikChapterModel& value);
bool fromJson(const nlohmann::json& in, ResponseSumDetaikChapterModel& out);

}  // namespace vireloom
