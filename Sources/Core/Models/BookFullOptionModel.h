/*
 * Declares a book's details together with its chosen length, tone and format, all held as text,
 * plus its JSON coders. Defaulted equality compares every member, including the chapters list in
 * order.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// Book details with the values of the chosen summary options.
struct BookFullOptionModel {
    std::string title;
    std::string subtitle;
    std::string author;
    std::string about;
    std::string length;
    std::string tone;
    std::string format;
    std::vector<std::string> chapters;

    bool operator==(const BookFullOptionModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const BookFullOptionModel& value);
bool fromJson(const nlohmann::json& in, BookFullOptionModel& out);

}  // namespace vireloom
