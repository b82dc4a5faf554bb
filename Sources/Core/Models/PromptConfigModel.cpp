/*
 * Codes the prompt configuration: RoleModel as an object with "system" and "user" keys, and
 * PromptConfigModel as seven entries under snake_case keys. Those keys come from one {enum, text}
 * list that also serves rawValue and codingKeyFromRawValue, so the JSON keys and the enum lookups
 * read the same texts. readFields changes the target only when every entry decodes.
 */
#include "PromptConfigModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto roleModelFields = json_coding::fields(
    json_coding::field("system", &RoleModel::system),
    json_coding::field("user", &RoleModel::user));
}  // namespace

void toJson(nlohmann::ordered_json& out, const RoleModel& value) {
    json_coding::writeFields(out, value, roleModelFields);
}

bool fromJson(const nlohmann::json& in, RoleModel& out) {
    return json_coding::readFields(in, out, roleModelFields);
}

namespace {
using Name = PromptConfigModel::CodingKeys;

// keyName scans in order and returns the first match, so each text must be unique; an unknown text
// such as "load" gives nothing, and an enum missing from the list gives an empty key.
constexpr std::pair<Name, const char*> codingKeys[] = {
    {Name::searchText, "search_text"},
    {Name::searchCategory, "search_category"},
    {Name::suggestionBook, "suggestion_book"},
    {Name::loadMore, "load_more"},
    {Name::sumKeyIdeaChapter, "sum_key_idea_chapter"},
    {Name::sumDetailChapter, "sum_detail_chapter"},
    {Name::getBook, "get_book"},
};

constexpr const char* keyOf(Name name) { return json_coding::keyText(codingKeys, name); }

// Built at compile time through keyOf; the order of this table, not of the list above, sets the
// order of keys in the written object.
constexpr auto promptConfigModelFields = json_coding::fields(
    json_coding::field(keyOf(Name::searchText), &PromptConfigModel::searchText),
    json_coding::field(keyOf(Name::searchCategory), &PromptConfigModel::searchCategory),
    json_coding::field(keyOf(Name::suggestionBook), &PromptConfigModel::suggestionBook),
    json_coding::field(keyOf(Name::loadMore), &PromptConfigModel::loadMore),
    json_coding::field(keyOf(Name::sumKeyIdeaChapter), &PromptConfigModel::sumKeyIdeaChapter),
    json_coding::field(keyOf(Name::sumDetailChapter), &PromptConfigModel::sumDetailChapter),
    json_coding::field(keyOf(Name::getBook), &PromptConfigModel::getBook));
}  // namespace

std::string PromptConfigModel::rawValue(CodingKeys key) { return json_coding::keyText(codingKeys, key); }

std::optional<PromptConfigModel::CodingKeys> PromptConfigModel::codingKeyFromRawValue(std::string_view raw) {
    return json_coding::keyName(codingKeys, raw);
}

void toJson(nlohmann::ordered_json& out, const PromptConfigModel& value) {
    json_coding::writeFields(out, value, promptConfigModelFields);
}

bool fromJson(const nlohmann::json& in, PromptConfigModel& out) {
    return json_coding::readFields(in, out, promptConfigModelFields);
}

}  // namespace vireloom
