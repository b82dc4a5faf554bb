// The stored records (the settings store keeps each as JSON text) and every other record decoder.
#include "FuzzSupport.h"
#include "Models/AdsConfigModel.h"
#include "Models/AuthenConfigModel.h"
#include "Models/BookAppModel.h"
#include "Models/BookModel.h"
#include "Models/NoiseModel.h"
#include "Models/OnboardingVersion.h"
#include "Models/OptionsSumModel.h"
#include "Models/RatingPopConfigModel.h"
#include "Models/ReadOptionModel.h"
#include "Models/SettingModel.h"

using namespace vireloom;

// The first byte picks the decoder and the rest is the body. Byte values 0 to 255 reduce modulo
// 10, so 42 selects case 2 (AuthenConfigModel), and every value ending in 9 falls to the default
// case.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no selector byte, so it is skipped rather than read past its end.
    if (size == 0) return 0;
    const auto body = fuzz::text(data + 1, size - 1);
    switch (data[0] % 10) {
    // The list decoders take a JSON array of records, not a single record.
    case 0: fuzz::decodeAndRoundTrip<std::vector<BookModel>>(body); break;
    case 1: fuzz::decodeAndRoundTrip<AdsConfigModel>(body); break;
    case 2: fuzz::decodeAndRoundTrip<AuthenConfigModel>(body); break;
    case 3: fuzz::decodeAndRoundTrip<BookAppModel>(body); break;
    case 4: fuzz::decodeAndRoundTrip<std::vector<NoiseModel>>(body); break;
    case 5: fuzz::decodeAndRoundTrip<OnboardingVersion>(body); break;
    case 6: fuzz::decodeAndRoundTrip<OptionsSumModel>(body); break;
    case 7: fuzz::decodeAndRoundTrip<RatingPopConfigModel>(body); break;
    case 8: fuzz::decodeAndRoundTrip<ReadOptionModel>(body); break;
    default: fuzz::decodeAndRoundTrip<std::vector<SettingModel>>(body); break;
    }
    return 0;
}
