/*
 * Declares the translated book details (four strings and a list of chapter strings) with JSON
 * coders. Defaulted equality compares every member.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The AI's book details in the chosen summary language.
struct BookLanguageModel {
    std::string title;
    std::string subtitle;
    std::string author;
    std::string about;
    std::vector<std::string> chapters;

    bool operator==(const BookLanguageModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const BookLanguageModel& value);
bool fromJson(const nlohmann::json& in, BookLanguageModel& out);

}  // namespace vireloom
