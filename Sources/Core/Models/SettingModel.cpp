#include "SettingModel.h"

#include "Platform/Bundle.h"
#include "Platform/Console.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const SettingModel& value) {
    json_coding::ObjectWriter(out).field("id", value.id).field("name", value.name).field("thumb", value.thumb);
}

bool fromJson(const nlohmann::json& in, SettingModel& out) {
    SettingModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("id", decoded.id)
                  .required("name", decoded.name)
                  .required("thumb", decoded.thumb)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

std::optional<std::vector<SettingModel>> loadSettingModels(const Bundle& bundle, const std::string& name) {
    if (!bundle.path(name, "json")) return std::nullopt;
    auto text = bundle.readText(name + ".json");
    auto rows = text ? decodeJsonText<std::vector<SettingModel>>(*text) : std::nullopt;
    if (!rows) Console::log("Setting rows \"" + name + "\": the data couldn\u2019t be read because it isn\u2019t in the correct format.");
    return rows;
}

}  // namespace vireloom
