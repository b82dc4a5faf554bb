/*
 * Declares a proposed book (title, subtitle, author and a list of chapter strings) with JSON
 * coders. Equality is member by member.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// One book the AI proposes.
struct BookSearchModel {
    std::string title;
    std::string subtitle;
    std::string author;
    std::vector<std::string> chapters;

    bool operator==(const BookSearchModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const BookSearchModel& value);
bool fromJson(const nlohmann::json& in, BookSearchModel& out);

}  // namespace vireloom
