#include "LimitConfigModel.h"

namespace vireloom {

namespace {
constexpr std::pair<LimitConfigModel::CodingKeys, const char*> codingKeys[] = {
    {LimitConfigModel::CodingKeys::loadMore, "load_more"},
    {LimitConfigModel::CodingKeys::inputSearch, "input_search"},
    {LimitConfigModel::CodingKeys::bookRecentlyCount, "book_recently_count"},
    {LimitConfigModel::CodingKeys::updateSuggestionRequestCount, "update_suggestion_request_count"},
};
}  // namespace

std::string LimitConfigModel::rawValue(CodingKeys key) {
    for (auto& [k, raw] : codingKeys)
        if (k == key) return raw;
    return {};
}

std::optional<LimitConfigModel::CodingKeys> LimitConfigModel::codingKeyFromRawValue(std::string_view raw) {
    for (auto& [k, text] : codingKeys)
        if (raw == text) return k;
    return std::nullopt;
}

void toJson(nlohmann::ordered_json& out, const LimitConfigModel& value) {
    json_coding::ObjectWriter(out)
        .field("load_more", value.loadMore)
        .field("input_search", value.inputSearch)
        .field("book_recently_count", value.bookRecentlyCount)
        .field("update_suggestion_request_count", value.updateSuggestionRequestCount);
}

bool fromJson(const nlohmann::json& in, LimitConfigModel& out) {
    LimitConfigModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("load_more", decoded.loadMore)
                  .required("input_search", decoded.inputSearch)
                  .required("book_recently_count", decoded.bookRecentlyCount)
                  .required("update_suggestion_request_count", decoded.updateSuggestionRequestCount)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
