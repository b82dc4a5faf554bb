// A configuration document: split into its members as received, each value decoded as the
// configuration records are.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "Io/JsonText.h"
#include "Models/APIEndPointConfigModel.h"
#include "Models/APIKeyConfigModel.h"
#include "Models/CountryModel.h"
#include "Models/LimitConfigModel.h"
#include "Models/ModelConfigModel.h"
#include "Models/PromptConfigModel.h"
#include "Models/RatingPopupRCModel.h"
#include "Models/SummarizeConfigsModel.h"

using namespace vireloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = fuzz::text(data, size);
    auto members = JsonText::objectMembers(document);
    const auto whole = JsonText::parse(document);
    if (members.has_value() != whole.is_object()) std::abort();
    if (!members) return 0;
    for (const auto& [key, raw] : *members) {
        // Each member's text is exactly the value the whole document holds under that key (the
        // last one of a repeated key wins in both).
        const auto value = JsonText::parse(raw);
        if (value.is_discarded()) std::abort();
        if (whole.contains(key) && whole.at(key) != value) {
            bool repeated = false;
            int seen = 0;
            for (const auto& m : *members) seen += m.first == key;
            repeated = seen > 1;
            if (!repeated) std::abort();
        }
        fuzz::decodeAndRoundTrip<APIEndPointConfigModel>(raw);
        fuzz::decodeAndRoundTrip<APIKeyConfigModel>(raw);
        fuzz::decodeAndRoundTrip<std::vector<CountryModel>>(raw);
        fuzz::decodeAndRoundTrip<LimitConfigModel>(raw);
        fuzz::decodeAndRoundTrip<ModelConfigModel>(raw);
        fuzz::decodeAndRoundTrip<PromptConfigModel>(raw);
        fuzz::decodeAndRoundTrip<RatingPopupRCModel>(raw);
        fuzz::decodeAndRoundTrip<SummarizeConfigsModel>(raw);
    }
    return 0;
}
