/*
 * Pins the exact JSON text of every record type. For each type, a sample with every field set is
 * paired with a golden text. record builds a Case holding the sample's encoding, whether the
 * golden text decodes to an equal sample, and a reencode function that reads text as that type and
 * writes it again, giving nullopt when reading fails. The first test checks these round trips and
 * that non-objects are refused. The second test removes, nulls or mistypes each top-level key of
 * each golden text in turn to pin which keys are optional. Shared samples such as chapter, book
 * and speech are spliced into the records that hold them, so a key change in an inner record shows
 * in every outer row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/APIEndPointConfigModel.h"
#include "Models/APIKeyConfigModel.h"
#include "Models/AdsConfigModel.h"
#include "Models/AdsModel.h"
#include "Models/AuthenConfigModel.h"
#include "Models/BookAppModel.h"
#include "Models/BookFullOptionModel.h"
#include "Models/BookLanguageModel.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Models/CategoryModel.h"
#include "Models/ChapterModel.h"
#include "Models/CountryModel.h"
#include "Models/ErrorModel.h"
#include "Models/LimitConfigModel.h"
#include "Models/MainRequestModel.h"
#include "Models/MainResponseModel.h"
#include "Models/ModelConfigModel.h"
#include "Models/NoiseModel.h"
#include "Models/OnboardingVersion.h"
#include "Models/OptionsSumModel.h"
#include "Models/PromptConfigModel.h"
#include "Models/RatingPopConfigModel.h"
#include "Models/RatingPopupRCModel.h"
#include "Models/ReadOptionModel.h"
#include "Models/ReplicateRequest.h"
#include "Models/ReplicateResponse.h"
#include "Models/ResponseBookSearchModel.h"
#include "Models/ResponseSumChapterModel.h"
#include "Models/ResponseSumDetaikChapterModel.h"
#include "Models/SettingModel.h"
#include "Models/SummarizeConfigsModel.h"

using namespace vireloom;

// Every record with every field set to a value of its own, against the exact text it is written as: key
// names, key order and the omission of absent optional values stay as they are, in both directions.
namespace {

// One row per record type, with every result computed when the row is built; record names the row
// in failure messages, and optionalKeys lists the top-level keys that may be missing or null.
struct Case {
    std::string record;
    std::string golden;
    std::vector<std::string> optionalKeys;
    std::optional<std::string> encoded;                                      // the sample value, written
    bool goldenDecodesToSample = false;                                      // the golden text, read
    std::function<std::optional<std::string>(const std::string&)> reencode;  // read then written again
};

// T is deduced from the sample, so the sample's type picks the decoder used both for
// goldenDecodesToSample and inside reencode.
template <class T>
Case record(std::string name, const T& sample, std::string golden, std::vector<std::string> optionalKeys = {}) {
    // Decoded here, before golden is moved into the Case; a failed decode and an unequal one both
    // end up as false.
    auto decoded = decodeJsonText<T>(golden);
    return Case{std::move(name), std::move(golden), std::move(optionalKeys), encodeJsonText(sample),
                decoded && *decoded == sample, [](const std::string& text) -> std::optional<std::string> {
                    auto value = decodeJsonText<T>(text);
                    if (!value) return std::nullopt;
                    return encodeJsonText(*value);
                }};
}

// Every optional field is set, so chapter_audio appears in the golden text and the optional-key
// test can remove it.
const ChapterModel chapter{"c1", "Ct", "Cc", {"i1", "i2"}, true, "audio"};
const std::string chapterText =
    R"({"id":"c1","title":"Ct","content":"Cc","ideas":["i1","i2"],"is_done_summarise":true,"chapter_audio":"audio"})";
// Values are positional; the text below shows where each one lands, with the optional tone, format
// and length written after chapters and the chapter text spliced in whole.
const BookModel book{"b", "T", "S", "th", "in", "au", "en", 1, 0.5f, 2, true, 3, "cat", {chapter},
                     "calm", "detail", "short"};
const std::string bookText =
    R"({"id":"b","title":"T","subtitle":"S","thumb":"th","introduction":"in","author":"au","language":"en",)"
    R"("open_time":1,"last_read_percent":0.5,"last_read_chapter":2,"is_done_summarise":true,"created_date":3,)"
    R"("id_category":"cat","chapters":[)" + chapterText + R"(],"tone":"calm","format":"detail","length":"short"})";
// The members are given as id, title, books, description, thumb, yet books is written last, so the
// key order in the text is not the initializer order.
const FeatureModel feature{"1", "t", {book}, "d", "x"};
const std::string featureText = R"({"id":"1","title":"t","description":"d","thumb":"x","books":[)" + bookText + "]}";
const CollectionModel collection{"2", "c", "y", "e", {book}};
const std::string collectionText = R"({"id":"2","title":"c","thumb":"y","description":"e","books":[)" + bookText + "]}";
// 1.25, 0.5 and 0.75 are exact in a float, so they print exactly as written.
const SpeechConfigModel speech{"v", 2, 1.25f, 0.5f, 0.75f};
const std::string speechText = R"({"voice":"v","style":2,"speed":1.25,"stability":0.5,"similarity_boost":0.75})";
// Speed is this record's one optional key, and the same text is nested whole inside the
// ReplicateRequest row.
const ReplicateRequest::Input input{"p", "v", 1.5f, 1, 0.5f, "en", 0.75f};
const std::string inputText =
    R"({"prompt":"p","voice":"v","speed":1.5,"style":1,"stability":0.5,"language_code":"en","similarity_boost":0.75})";
// Each of the seven roles carries its own numbered strings, so a mix-up between two prompt keys
// changes the text.
const PromptConfigModel prompts{{"s1", "u1"}, {"s2", "u2"}, {"s3", "u3"}, {"s4", "u4"},
                                {"s5", "u5"}, {"s6", "u6"}, {"s7", "u7"}};
const std::string promptsText =
    R"({"search_text":{"system":"s1","user":"u1"},"search_category":{"system":"s2","user":"u2"},)"
    R"("suggestion_book":{"system":"s3","user":"u3"},"load_more":{"system":"s4","user":"u4"},)"
    R"("sum_key_idea_chapter":{"system":"s5","user":"u5"},"sum_detail_chapter":{"system":"s6","user":"u6"},)"
    R"("get_book":{"system":"s7","user":"u7"}})";

std::vector<Case> cases() {
    // Rows for records that contain others reuse the shared samples and texts. Only the
    // ChapterModel, BookModel, MainRequestModel, ReplicateRequest::Input and ReplicateResponse
    // rows declare optional keys, so every other key of every record is treated as required.
    return {
        record("APIEndPointConfigModel", APIEndPointConfigModel{"https://e"}, R"({"text2speech":"https://e"})"),
        record("APIKeyConfigModel", APIKeyConfigModel{"k"}, R"({"text2speech":"k"})"),
        record("InterstitalAdModel", InterstitalAdModel{true, 120}, R"({"enable":true,"time":120})"),
        record("BannerAdModel", BannerAdModel{true}, R"({"enable":true})"),
        record("AdsConfigModel", AdsConfigModel{{true, 120}, {true}},
               R"({"interstital":{"enable":true,"time":120},"banner":{"enable":true}})"),
        record("AdsModel", AdsModel{1700000000}, R"({"interstitialLastTime":1700000000})"),
        record("AuthenConfigModel", AuthenConfigModel{"c", "t", 5}, R"({"clientId":"c","token":"t","createTime":5})"),
        record("ChapterModel", chapter, chapterText, {"chapter_audio"}),
        record("BookModel", book, bookText, {"tone", "format", "length"}),
        record("FeatureModel", feature, featureText),
        record("CollectionModel", collection, collectionText),
        record("BookAppModel", BookAppModel{{book}, {}, {feature}, {collection}},
               R"({"freeList":[)" + bookText + R"(],"newReleasedList":[],"featureList":[)" + featureText +
                   R"(],"collectionList":[)" + collectionText + "]}"),
        record("BookFullOptionModel", BookFullOptionModel{"t", "s", "a", "ab", "l", "to", "f", {"c1"}},
               R"({"title":"t","subtitle":"s","author":"a","about":"ab","length":"l","tone":"to","format":"f","chapters":["c1"]})"),
        record("BookLanguageModel", BookLanguageModel{"t", "s", "a", "ab", {"c1"}},
               R"({"title":"t","subtitle":"s","author":"a","about":"ab","chapters":["c1"]})"),
        record("BookSearchModel", BookSearchModel{"t", "s", "a", {"c1"}},
               R"({"title":"t","subtitle":"s","author":"a","chapters":["c1"]})"),
        record("CategoryModel", CategoryModel{"1", "t", "d", "i"}, R"({"id":"1","title":"t","description":"d","icon":"i"})"),
        record("CountryModel", CountryModel{"vn", "vi"}, R"({"id":"vn","language":"vi"})"),
        record("ErrorModel", ErrorModel{"401", "m"}, R"({"statusCode":"401","message":"m"})"),
        record("LimitConfigModel", LimitConfigModel{1, 2, 3, 4},
               R"({"load_more":1,"input_search":2,"book_recently_count":3,"update_suggestion_request_count":4})"),
        record("FormatType", FormatType{"json_object"}, R"({"type":"json_object"})"),
        record("MessageModel", MessageModel{"user", "hi"}, R"({"role":"user","content":"hi"})"),
        record("MainRequestModel", MainRequestModel{"gpt", FormatType{"json_object"}, {{"user", "hi"}}},
               R"({"model":"gpt","response_format":{"type":"json_object"},"messages":[{"role":"user","content":"hi"}]})",
               {"response_format"}),
        record("MessageResponse", MessageResponse{"assistant", "c"}, R"({"role":"assistant","content":"c"})"),
        record("ChoicesModel", ChoicesModel{{"assistant", "c"}}, R"({"message":{"role":"assistant","content":"c"}})"),
        record("MainResponseModel", MainResponseModel{{ChoicesModel{{"assistant", "c"}}}},
               R"({"choices":[{"message":{"role":"assistant","content":"c"}}]})"),
        record("SpeechConfigModel", speech, speechText),
        record("ModelConfigModel", ModelConfigModel{"m", "s", speech},
               R"({"main":"m","search":"s","text2speech":)" + speechText + "}"),
        record("NoiseModel", NoiseModel{"n", "ic", "N", "au", 0.25f},
               R"({"idNoise":"n","icon":"ic","nameNoise":"N","audio":"au","volume":0.25})"),
        record("OnboardingItem", OnboardingItem{"t", "s", "th", "h"},
               R"({"title":"t","subtitle":"s","thumb":"th","textHighlight":"h"})"),
        record("OnboardingVersion", OnboardingVersion{"v1", {{"t", "s", "th", "h"}}},
               R"({"version":"v1","data":[{"title":"t","subtitle":"s","thumb":"th","textHighlight":"h"}]})"),
        record("OptionsSumModel", OptionsSumModel{"f", "l", "t", "en"},
               R"({"sumFormat":"f","sumLength":"l","tone":"t","language":"en"})"),
        record("RoleModel", RoleModel{"s", "u"}, R"({"system":"s","user":"u"})"),
        record("PromptConfigModel", prompts, promptsText),
        record("RatingPopConfigModel", RatingPopConfigModel{false, 7, true, true},
               R"({"isFirstHome":false,"count_create":7,"canShow":true,"didShow":true})"),
        record("RatingHomeModel", RatingHomeModel{true}, R"({"enable":true})"),
        record("CallAPIModel", CallAPIModel{true, 3}, R"({"enable":true,"count":3})"),
        record("RatingPopupRCModel", RatingPopupRCModel{{true}, {true, 3}},
               R"({"home":{"enable":true},"call_api":{"enable":true,"count":3}})"),
        record("ReadOptionModel", ReadOptionModel{18, 2, 0.5f, "dark"},
               R"({"textSize":18,"textFont":2,"brightness":0.5,"bgColor":"dark"})"),
        record("ReplicateRequest::Input", input, inputText, {"speed"}),
        record("ReplicateRequest", ReplicateRequest{input}, R"({"input":)" + inputText + "}"),
        record("ReplicateResponse::URLs", ReplicateResponse::URLs{"https://g"}, R"({"get":"https://g"})"),
        record("ReplicateResponse", ReplicateResponse{"id", "starting", ReplicateResponse::URLs{"https://g"}},
               R"({"id":"id","status":"starting","urls":{"get":"https://g"}})", {"urls"}),
        record("ResponseBookSearchModel", ResponseBookSearchModel{{BookSearchModel{"t", "s", "a", {"c1"}}}},
               R"({"data":[{"title":"t","subtitle":"s","author":"a","chapters":["c1"]}]})"),
        record("ResponseSumChapterModel", ResponseSumChapterModel{"c", {"i"}}, R"({"content":"c","ideas":["i"]})"),
        record("ResponseSumDetaikChapterModel", ResponseSumDetaikChapterModel{"c"}, R"({"content":"c"})"),
        record("SettingModel", SettingModel{"1", "n", "th"}, R"({"id":"1","name":"n","thumb":"th"})"),
        record("FormatModel", FormatModel{"1", "t", "v"}, R"({"id":"1","title":"t","value":"v"})"),
        record("LengthModel", LengthModel{"2", "u", "w"}, R"({"id":"2","title":"u","value":"w"})"),
        record("ToneModel", ToneModel{"3", "x", "y"}, R"({"id":"3","title":"x","value":"y"})"),
        record("SummarizeConfigsModel", SummarizeConfigsModel{{{"1", "t", "v"}}, {{"2", "u", "w"}}, {{"3", "x", "y"}}},
               R"({"format":[{"id":"1","title":"t","value":"v"}],"length":[{"id":"2","title":"u","value":"w"}],)"
               R"("tone":[{"id":"3","title":"x","value":"y"}]})"),
    };
}

// ordered_json keeps keys in insertion order and dump writes no spaces, so an edited golden
// document prints in the golden's own order and can be compared with the encoder's output as a
// plain string.
std::string dumped(const nlohmann::ordered_json& document) { return document.dump(); }

}  // namespace

TEST(RecordKeys, EveryRecordIsWrittenAsItsGoldenTextAndReadBackFromIt) {
    for (const auto& c : cases()) {
        // encoded is an optional, so a failed encode fails this comparison too.
        EXPECT_EQ(c.encoded, c.golden) << c.record;
        EXPECT_TRUE(c.goldenDecodesToSample) << c.record;
        // Reading the golden text and writing it again must reproduce it byte for byte.
        EXPECT_EQ(c.reencode(c.golden), c.golden) << c.record;
        // A top-level array or null is not a record, so decoding fails and reencode gives nullopt.
        EXPECT_FALSE(c.reencode("[]")) << c.record;
        EXPECT_FALSE(c.reencode("null")) << c.record;
    }
}

TEST(RecordKeys, EveryKeyIsRequiredUnlessOptionalAndNoneTakesAnotherType) {
    for (const auto& c : cases()) {
        const auto golden = nlohmann::ordered_json::parse(c.golden);
        // A name in optionalKeys that the golden text lacks would never be exercised below, so it
        // fails here instead.
        for (const auto& optionalKey : c.optionalKeys) EXPECT_TRUE(golden.contains(optionalKey)) << c.record;
        // Only top-level keys are edited; nested records are covered by their own rows.
        for (const auto& [key, value] : golden.items()) {
            const bool optional = std::ranges::find(c.optionalKeys, key) != c.optionalKeys.end();
            auto without = golden;
            without.erase(key);
            // An optional value that is missing or null is read as absent and then not written at all.
            const std::optional<std::string> absent =
                optional ? std::optional<std::string>(dumped(without)) : std::nullopt;
            // For ChapterModel, dropping chapter_audio gives back the golden text minus that key,
            // while dropping id makes decoding fail and reencode return nullopt.
            EXPECT_EQ(c.reencode(dumped(without)), absent) << c.record << " without " << key;
            auto nulled = golden;
            // A null counts the same as a missing key: for optional keys it is accepted and then
            // omitted, and for required ones it is rejected.
            nulled[key] = nullptr;
            EXPECT_EQ(c.reencode(dumped(nulled)), absent) << c.record << " with a null " << key;
            auto mistyped = golden;
            // An empty object is rejected for every key, optional or not. For a key that holds a
            // record, such as interstital in AdsConfigModel, it fails because the inner required
            // keys are missing.
            mistyped[key] = nlohmann::ordered_json::object();
            EXPECT_FALSE(c.reencode(dumped(mistyped))) << c.record << " with an object as " << key;
        }
    }
}
