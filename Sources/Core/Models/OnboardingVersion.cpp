#include "OnboardingVersion.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const OnboardingItem& value) {
    json_coding::ObjectWriter(out)
        .field("title", value.title)
        .field("subtitle", value.subtitle)
        .field("thumb", value.thumb)
        .field("textHighlight", value.textHighlight);
}

bool fromJson(const nlohmann::json& in, OnboardingItem& out) {
    OnboardingItem decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("title", decoded.title)
                  .required("subtitle", decoded.subtitle)
                  .required("thumb", decoded.thumb)
                  .required("textHighlight", decoded.textHighlight)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const OnboardingVersion& value) {
    json_coding::ObjectWriter(out)
        .field("version", value.version)
        .field("data", value.data);
}

bool fromJson(const nlohmann::json& in, OnboardingVersion& out) {
    OnboardingVersion decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("version", decoded.version)
                  .required("data", decoded.data)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
