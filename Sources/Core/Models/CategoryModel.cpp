/*
 * Converts CategoryModel to and from JSON through one key table of id, title, description and
 * icon, shared by both directions.
 */
#include "CategoryModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto categoryModelFields = json_coding::fields(
    json_coding::field("id", &CategoryModel::id),
    json_coding::field("title", &CategoryModel::title),
    json_coding::field("description", &CategoryModel::description),
    json_coding::field("icon", &CategoryModel::icon));
}  // namespace

void toJson(nlohmann::ordered_json& out, const CategoryModel& value) {
    json_coding::writeFields(out, value, categoryModelFields);
}

bool fromJson(const nlohmann::json& in, CategoryModel& out) {
    return json_coding::readFields(in, out, categoryModelFields);
}

}  // namespace vireloom
