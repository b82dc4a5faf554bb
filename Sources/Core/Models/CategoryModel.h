/*
 * Declares a search category as four strings plus JSON coders. Defaulted equality compares all
 * four.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// One search category.
struct CategoryModel {
    std::string id;
    std::string title;
    std::string description;
    std::string icon;

    bool operator==(const CategoryModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const CategoryModel& value);
bool fromJson(const nlohmann::json& in, CategoryModel& out);

}  // namespace vireloom
