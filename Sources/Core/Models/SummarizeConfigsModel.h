#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The three kinds of summary option entry share one shape: the id the stored choice holds, the title
// the pickers show, and the value that goes into the request and the book.
struct FormatModel {
    std::string id;
    std::string title;
    std::string value;  // "detail" or "key_idea"

    bool operator==(const FormatModel&) const = default;
};

struct LengthModel {
    std::string id;
    std::string title;
    std::string value;

    bool operator==(const LengthModel&) const = default;
};

struct ToneModel {
    std::string id;
    std::string title;
    std::string value;

    bool operator==(const ToneModel&) const = default;
};

// The three remote option lists, each in display order; the first entry of each is the default.
struct SummarizeConfigsModel {
    std::vector<FormatModel> formatConfig;
    std::vector<LengthModel> lengthConfig;
    std::vector<ToneModel> toneConfig;

    bool operator==(const SummarizeConfigsModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const FormatModel& value);
bool fromJson(const nlohmann::json& in, FormatModel& out);
void toJson(nlohmann::ordered_json& out, const LengthModel& value);
bool fromJson(const nlohmann::json& in, LengthModel& out);
void toJson(nlohmann::ordered_json& out, const ToneModel& value);
bool fromJson(const nlohmann::json& in, ToneModel& out);
void toJson(nlohmann::ordered_json& out, const SummarizeConfigsModel& value);
bool fromJson(const nlohmann::json& in, SummarizeConfigsModel& out);

}  // namespace vireloom
