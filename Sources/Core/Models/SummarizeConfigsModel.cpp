/*
 * Converts the three summary option entry types and the model that holds their lists. One variable
 * template builds the shared id/title/value table for each entry type, so FormatModel, LengthModel
 * and ToneModel stay separate types yet read and write identical keys. The outer table maps the
 * keys "format", "length" and "tone" onto the three vectors.
 */
#include "SummarizeConfigsModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
// The three kinds of entry share their keys.
template <class Entry>
constexpr auto entryFields = json_coding::fields(
    json_coding::field("id", &Entry::id),
    json_coding::field("title", &Entry::title),
    json_coding::field("value", &Entry::value));

// These JSON keys are shorter than the member names. Renaming a member leaves the wire format
// alone, but changing a key string here breaks reading of existing data.
constexpr auto summarizeConfigsModelFields = json_coding::fields(
    json_coding::field("format", &SummarizeConfigsModel::formatConfig),
    json_coding::field("length", &SummarizeConfigsModel::lengthConfig),
    json_coding::field("tone", &SummarizeConfigsModel::toneConfig));
}  // namespace

void toJson(nlohmann::ordered_json& out, const FormatModel& value) {
    json_coding::writeFields(out, value, entryFields<FormatModel>);
}

bool fromJson(const nlohmann::json& in, FormatModel& out) {
    return json_coding::readFields(in, out, entryFields<FormatModel>);
}

void toJson(nlohmann::ordered_json& out, const LengthModel& value) {
    json_coding::writeFields(out, value, entryFields<LengthModel>);
}

bool fromJson(const nlohmann::json& in, LengthModel& out) {
    return json_coding::readFields(in, out, entryFields<LengthModel>);
}

void toJson(nlohmann::ordered_json& out, const ToneModel& value) {
    json_coding::writeFields(out, value, entryFields<ToneModel>);
}

bool fromJson(const nlohmann::json& in, ToneModel& out) {
    return json_coding::readFields(in, out, entryFields<ToneModel>);
}

void toJson(nlohmann::ordered_json& out, const SummarizeConfigsModel& value) {
    json_coding::writeFields(out, value, summarizeConfigsModelFields);
}

bool fromJson(const nlohmann::json& in, SummarizeConfigsModel& out) {
    return json_coding::readFields(in, out, summarizeConfigsModelFields);
}

}  // namespace vireloom
