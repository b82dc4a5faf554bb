#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"
#include "Models/ChapterModel.h"

namespace vireloom {

// A summarised book as the user keeps it in the library.
struct BookModel {
    std::string id;
    std::string title;
    std::string subtitle;
    std::string thumb;
    std::string introduction;
    std::string author;
    std::string language;
    std::int64_t openTime = 0;
    float lastReadPercent = 0;
    std::int64_t lastReadChapter = 0;
    bool isDoneSummarise = false;
    std::int64_t createdDate = 0;
    std::string idCategory;
    std::vector<ChapterModel> chapters;
    std::optional<std::string> tone;
    std::optional<std::string> format;
    std::optional<std::string> length;

    bool operator==(const BookModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const BookModel& value);
// Compact JSON text straight from the fields (what the library stores for each book).
bool writeJson(CompactJsonWriter& out, const BookModel& value);
bool fromJson(const nlohmann::json& in, BookModel& out);

}  // namespace vireloom
