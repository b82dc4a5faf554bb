/*
 * Codes the model names and voice settings, with SpeechConfigModel written as a nested object
 * under "text2speech". All eight keys are required. The three float settings accept any JSON
 * number that fits a 32-bit float and are written back as the shortest decimal that reads to the
 * same float, while "style" must be a whole number.
 */
#include "ModelConfigModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
// A speech object with "style" 1.5 fails to decode here, while "speed" 1 reads as 1.0f.
constexpr auto speechConfigModelFields = json_coding::fields(
    json_coding::field("voice", &SpeechConfigModel::voice),
    json_coding::field("style", &SpeechConfigModel::style),
    json_coding::field("speed", &SpeechConfigModel::speed),
    json_coding::field("stability", &SpeechConfigModel::stability),
    json_coding::field("similarity_boost", &SpeechConfigModel::similarity_boost));
}  // namespace

void toJson(nlohmann::ordered_json& out, const SpeechConfigModel& value) {
    json_coding::writeFields(out, value, speechConfigModelFields);
}

bool fromJson(const nlohmann::json& in, SpeechConfigModel& out) {
    return json_coding::readFields(in, out, speechConfigModelFields);
}

namespace {
constexpr auto modelConfigModelFields = json_coding::fields(
    json_coding::field("main", &ModelConfigModel::main),
    json_coding::field("search", &ModelConfigModel::search),
    json_coding::field("text2speech", &ModelConfigModel::text2speech));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ModelConfigModel& value) {
    json_coding::writeFields(out, value, modelConfigModelFields);
}

bool fromJson(const nlohmann::json& in, ModelConfigModel& out) {
    return json_coding::readFields(in, out, modelConfigModelFields);
}

}  // namespace vireloom
