#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// One prompt: the system and the user message texts.
struct RoleModel {
    std::string system;
    std::string user;

    bool operator==(const RoleModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const RoleModel& value);
bool fromJson(const nlohmann::json& in, RoleModel& out);

// The prompts of the seven request kinds.
struct PromptConfigModel {
    // The JSON keys, which differ from the field names.
    enum class CodingKeys { searchText, searchCategory, suggestionBook, loadMore, sumKeyIdeaChapter, sumDetailChapter, getBook };
    static std::string rawValue(CodingKeys key);
    static std::optional<CodingKeys> codingKeyFromRawValue(std::string_view raw);

    RoleModel searchText;
    RoleModel searchCategory;
    RoleModel suggestionBook;
    RoleModel loadMore;
    RoleModel sumKeyIdeaChapter;
    RoleModel sumDetailChapter;
    RoleModel getBook;

    bool operator==(const PromptConfigModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const PromptConfigModel& value);
bool fromJson(const nlohmann::json& in, PromptConfigModel& out);

}  // namespace vireloom
