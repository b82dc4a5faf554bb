/*
 * Codes LimitConfigModel as a JSON object whose snake_case keys come from one {enum, text} list,
 * so the key table and the rawValue/codingKeyFromRawValue lookups read the same texts. writeFields
 * emits the four counts in table order. readFields needs all four keys to hold whole numbers
 * within 64 bits, so 20 and 20.0 read but 20.5, true or null fail, and it leaves the target
 * untouched unless every key decodes.
 */
#include "LimitConfigModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
using Name = LimitConfigModel::CodingKeys;

// An enum left out of this list gets an empty key from keyOf, and rawValue returns an empty string
// for it; each text must appear once for codingKeyFromRawValue to be unambiguous.
constexpr std::pair<Name, const char*> codingKeys[] = {
    {Name::loadMore, "load_more"},
    {Name::inputSearch, "input_search"},
    {Name::bookRecentlyCount, "book_recently_count"},
    {Name::updateSuggestionRequestCount, "update_suggestion_request_count"},
};

constexpr const char* keyOf(Name name) { return json_coding::keyText(codingKeys, name); }

constexpr auto limitConfigModelFields = json_coding::fields(
    json_coding::field(keyOf(Name::loadMore), &LimitConfigModel::loadMore),
    json_coding::field(keyOf(Name::inputSearch), &LimitConfigModel::inputSearch),
    json_coding::field(keyOf(Name::bookRecentlyCount), &LimitConfigModel::bookRecentlyCount),
    json_coding::field(keyOf(Name::updateSuggestionRequestCount), &LimitConfigModel::updateSuggestionRequestCount));
}  // namespace

std::string LimitConfigModel::rawValue(CodingKeys key) { return json_coding::keyText(codingKeys, key); }

std::optional<LimitConfigModel::CodingKeys> LimitConfigModel::codingKeyFromRawValue(std::string_view raw) {
    return json_coding::keyName(codingKeys, raw);
}

void toJson(nlohmann::ordered_json& out, const LimitConfigModel& value) {
    json_coding::writeFields(out, value, limitConfigModelFields);
}

bool fromJson(const nlohmann::json& in, LimitConfigModel& out) {
    return json_coding::readFields(in, out, limitConfigModelFields);
}

}  // namespace vireloom
