/*
 * Converts settings rows to and from JSON and loads a whole list of rows from a bundled JSON file.
 * loadSettingModels first asks the bundle whether the file exists, then reads it as text and
 * decodes that text as an array of rows.
 */
#include "SettingModel.h"

#include "Io/Bundle.h"
#include "JsonFields.h"
#include "Platform/Console.h"

namespace vireloom {

namespace {
constexpr auto settingModelFields = json_coding::fields(
    json_coding::field("id", &SettingModel::id),
    json_coding::field("name", &SettingModel::name),
    json_coding::field("thumb", &SettingModel::thumb));
}  // namespace

void toJson(nlohmann::ordered_json& out, const SettingModel& value) {
    json_coding::writeFields(out, value, settingModelFields);
}

bool fromJson(const nlohmann::json& in, SettingModel& out) {
    return json_coding::readFields(in, out, settingModelFields);
}

std::optional<std::vector<SettingModel>> loadSettingModels(const Bundle& bundle, const std::string& name) {
    // A missing file returns before any read, so it is neither logged nor treated as a format
    // error.
    if (!bundle.path(name, "json")) return std::nullopt;
    auto text = bundle.readText(name + ".json");
    // A failed read and a failed decode both leave rows empty, so both produce the same format
    // message below.
    auto rows = text ? decodeJsonText<std::vector<SettingModel>>(*text) : std::nullopt;
    if (!rows) Console::log("Setting rows \"" + name + "\": the data couldn\u2019t be read because it isn\u2019t in the correct format.");
    return rows;
}

}  // namespace vireloom
