#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// One chapter of a stored book.
struct ChapterModel {
    std::string id;
    std::string title;
    std::string content;
    std::vector<std::string> ideas;
    bool isDoneSummarise = false;
    std::optional<std::string> chapterAudio;

    bool operator==(const ChapterModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ChapterModel& value);
// Compact JSON text straight from the fields (what the library stores for each book).
bool writeJson(CompactJsonWriter& out, const ChapterModel& value);
bool fromJson(const nlohmann::json& in, ChapterModel& out);

}  // namespace vireloom
