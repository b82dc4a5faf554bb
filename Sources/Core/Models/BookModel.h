#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"
#include "Models/ChapterList.h"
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
    ChapterList chapters;
    std::optional<std::string> tone;
    std::optional<std::string> format;
    std::optional<std::string> length;

    bool operator==(const BookModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const BookModel& value);
// Compact JSON text straight from the fields (what the library stores for each book).
bool writeJson(CompactJsonWriter& out, const BookModel& value);
// The same text with each chapter written by `chapter` (given the writer and the chapter's index),
// which must write it as writeJson(out, chapter) does.
using ChapterTextWriter = std::function<bool(CompactJsonWriter& out, std::size_t index)>;
bool writeJson(CompactJsonWriter& out, const BookModel& value, const ChapterTextWriter& chapter);
bool fromJson(const nlohmann::json& in, BookModel& out);

}  // namespace vireloom
