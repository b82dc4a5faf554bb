#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

class Bundle;

// One row of the settings page's bundled lists: a store item id (other apps), a title and an icon name.
struct SettingModel {
    std::string id;
    std::string name;
    std::string thumb;
    bool operator==(const SettingModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const SettingModel& value);
bool fromJson(const nlohmann::json& in, SettingModel& out);

// The rows of the bundle's "<name>.json": none (silently) when the file is missing; none, with the
// error on the console, when it does not decode.
std::optional<std::vector<SettingModel>> loadSettingModels(const Bundle& bundle, const std::string& name);

}  // namespace vireloom
