/*
 * Declares the book-list answer as a vector of BookSearchModel compared by value, with its JSON
 * converters. An empty vector means the answer listed no books.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"
#include "Models/BookSearchModel.h"

namespace vireloom {

// The AI's answer to a book-list request.
struct ResponseBookSearchModel {
    std::vector<BookSearchModel> data;

    bool operator==(const ResponseBookSearchModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ResponseBookSearchModel& value);
bool fromJson(const nlohmann::json& in, ResponseBookSearchModel& out);

}  // namespace vireloom
