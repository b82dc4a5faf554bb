#include "SummarizeConfigsModel.h"

namespace vireloom {

namespace {
template <class Entry>
void encodeEntry(nlohmann::ordered_json& out, const Entry& value) {
    json_coding::ObjectWriter(out).field("id", value.id).field("title", value.title).field("value", value.value);
}

template <class Entry>
bool decodeEntry(const nlohmann::json& in, Entry& out) {
    Entry decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("id", decoded.id)
                  .required("title", decoded.title)
                  .required("value", decoded.value)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}
}  // namespace

void toJson(nlohmann::ordered_json& out, const FormatModel& value) { encodeEntry(out, value); }
bool fromJson(const nlohmann::json& in, FormatModel& out) { return decodeEntry(in, out); }
void toJson(nlohmann::ordered_json& out, const LengthModel& value) { encodeEntry(out, value); }
bool fromJson(const nlohmann::json& in, LengthModel& out) { return decodeEntry(in, out); }
void toJson(nlohmann::ordered_json& out, const ToneModel& value) { encodeEntry(out, value); }
bool fromJson(const nlohmann::json& in, ToneModel& out) { return decodeEntry(in, out); }

void toJson(nlohmann::ordered_json& out, const SummarizeConfigsModel& value) {
    json_coding::ObjectWriter(out)
        .field("format", value.formatConfig)
        .field("length", value.lengthConfig)
        .field("tone", value.toneConfig);
}

bool fromJson(const nlohmann::json& in, SummarizeConfigsModel& out) {
    SummarizeConfigsModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("format", decoded.formatConfig)
                  .required("length", decoded.lengthConfig)
                  .required("tone", decoded.toneConfig)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
