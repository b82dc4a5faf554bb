#include "PromptConfigModel.h"

namespace vireloom {

namespace {
constexpr std::pair<PromptConfigModel::CodingKeys, const char*> codingKeys[] = {
    {PromptConfigModel::CodingKeys::searchText, "search_text"},
    {PromptConfigModel::CodingKeys::searchCategory, "search_category"},
    {PromptConfigModel::CodingKeys::suggestionBook, "suggestion_book"},
    {PromptConfigModel::CodingKeys::loadMore, "load_more"},
    {PromptConfigModel::CodingKeys::sumKeyIdeaChapter, "sum_key_idea_chapter"},
    {PromptConfigModel::CodingKeys::sumDetailChapter, "sum_detail_chapter"},
    {PromptConfigModel::CodingKeys::getBook, "get_book"},
};
}  // namespace

std::string PromptConfigModel::rawValue(CodingKeys key) {
    for (auto& [k, raw] : codingKeys)
        if (k == key) return raw;
    return {};
}

std::optional<PromptConfigModel::CodingKeys> PromptConfigModel::codingKeyFromRawValue(std::string_view raw) {
    for (auto& [k, text] : codingKeys)
        if (raw == text) return k;
    return std::nullopt;
}

void toJson(nlohmann::ordered_json& out, const RoleModel& value) {
    json_coding::ObjectWriter(out)
        .field("system", value.system)
        .field("user", value.user);
}

bool fromJson(const nlohmann::json& in, RoleModel& out) {
    RoleModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("system", decoded.system)
                  .required("user", decoded.user)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const PromptConfigModel& value) {
    json_coding::ObjectWriter(out)
        .field("search_text", value.searchText)
        .field("search_category", value.searchCategory)
        .field("suggestion_book", value.suggestionBook)
        .field("load_more", value.loadMore)
        .field("sum_key_idea_chapter", value.sumKeyIdeaChapter)
        .field("sum_detail_chapter", value.sumDetailChapter)
        .field("get_book", value.getBook);
}

bool fromJson(const nlohmann::json& in, PromptConfigModel& out) {
    PromptConfigModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("search_text", decoded.searchText)
                  .required("search_category", decoded.searchCategory)
                  .required("suggestion_book", decoded.suggestionBook)
                  .required("load_more", decoded.loadMore)
                  .required("sum_key_idea_chapter", decoded.sumKeyIdeaChapter)
                  .required("sum_detail_chapter", decoded.sumDetailChapter)
                  .required("get_book", decoded.getBook)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
