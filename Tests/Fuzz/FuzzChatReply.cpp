// A chat reply: the envelope, then its content as each record the chat asks for (book lists too).
#include "FuzzSupport.h"
#include "Models/BookFullOptionModel.h"
#include "Models/MainResponseModel.h"
#include "Models/ResponseBookSearchModel.h"
#include "Models/ResponseSumChapterModel.h"
#include "Models/ResponseSumDetaikChapterModel.h"

using namespace vireloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = fuzz::text(data, size);
    fuzz::decodeAndRoundTrip<MainResponseModel>(body);
    fuzz::decodeAndRoundTrip<ResponseBookSearchModel>(body);
    fuzz::decodeAndRoundTrip<ResponseSumChapterModel>(body);
    fuzz::decodeAndRoundTrip<ResponseSumDetaikChapterModel>(body);
    fuzz::decodeAndRoundTrip<BookFullOptionModel>(body);
    if (auto envelope = decodeJsonText<MainResponseModel>(body); envelope && !envelope->choices.empty())
        fuzz::decodeAndRoundTrip<ResponseBookSearchModel>(envelope->choices.front().message.content);
    return 0;
}
