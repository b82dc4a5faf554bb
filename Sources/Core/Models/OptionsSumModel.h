/*
 * Declares the summary-options record and its JSON coding functions.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The summary options chosen last, as ids.
struct OptionsSumModel {
    // Held as strings, so an id sent as a JSON number does not decode.
    std::string sumFormat;
    std::string sumLength;
    std::string tone;
    std::string language;

    bool operator==(const OptionsSumModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const OptionsSumModel& value);
bool fromJson(const nlohmann::json& in, OptionsSumModel& out);

}  // namespace vireloom
