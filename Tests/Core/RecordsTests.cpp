/*
 * Checks record decoding and encoding beyond the golden texts. It covers how absent optional
 * values are read and written, which inputs strict decoding rejects, the order keys are written
 * in, how floats and unencodable values are handled, how equality compares, and how error records
 * are built. The helpers feed a table-driven test: sampleBook and the other base texts each decode
 * as given, replaced derives a variant from one by a single substitution, and decodes<T> reduces a
 * decoder to a yes/no answer so rows of different record types share one table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "Models/AdsConfigModel.h"
#include "Models/AdsModel.h"
#include "Models/BookAppModel.h"
#include "Models/BookFullOptionModel.h"
#include "Models/BookLanguageModel.h"
#include "Models/BookModel.h"
#include "Models/CategoryModel.h"
#include "Models/ErrorModel.h"
#include "Models/LimitConfigModel.h"
#include "Models/MainRequestModel.h"
#include "Models/MainResponseModel.h"
#include "Models/ModelConfigModel.h"
#include "Models/NoiseModel.h"
#include "Models/OptionsSumModel.h"
#include "Models/OnboardingVersion.h"
#include "Models/PromptConfigModel.h"
#include "Models/RatingPopConfigModel.h"
#include "Models/RatingPopupRCModel.h"
#include "Models/ReadOptionModel.h"
#include "Models/ResponseBookSearchModel.h"
#include "Models/ResponseSumChapterModel.h"
#include "Models/SummarizeConfigsModel.h"

using namespace vireloom;

namespace {
// One book text that decodes as given: tone and chapter_audio are null, format and length are
// absent, extra is a key no field has, and last_read_percent is the integer 0.
const char* sampleBook =
    R"({"id":"1700000000","title":"T","subtitle":"","thumb":"book_sample_7","introduction":"I","author":"A",)"
    R"("language":"en","open_time":1700000000,"last_read_percent":0,"last_read_chapter":0,"is_done_summarise":false,)"
    R"("created_date":1700000000,"id_category":"","chapters":[{"id":"intro_1700000000","title":"Intro","content":"I",)"
    R"("ideas":[],"is_done_summarise":true,"chapter_audio":null}],"tone":null,"extra":1})";

// Replaces only the first match; the expectation names any pattern not found in the text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Wraps decodeJsonText<T> as a yes/no test on text, so rows for different record types fit one
// table.
template <class T>
std::function<bool(const std::string&)> decodes() {
    return [](const std::string& text) { return decodeJsonText<T>(text).has_value(); };
}

const char* role = R"({"system":"s","user":"u"})";
// Builds a prompt config text with six keys fixed and load_more written last under the given name.
// Passing the field-style name "loadMore" leaves the real key missing, so decoding must fail.
std::string prompts(const std::string& loadMoreKey = "load_more") {
    std::string out = "{";
    for (std::string key : {"search_text", "search_category", "suggestion_book", "sum_key_idea_chapter",
                            "sum_detail_chapter", "get_book"})
        out += "\"" + key + "\":" + role + ",";
    return out + "\"" + loadMoreKey + "\":" + role + "}";
}
}  // namespace

TEST(Records, BookWithoutOptionalFieldsDecodesAndEncodesWithoutThem) {
    auto book = decodeJsonText<BookModel>(sampleBook);
    ASSERT_TRUE(book);
    // A null and an absent optional value both decode as absent.
    EXPECT_FALSE(book->tone || book->format || book->length);
    ASSERT_EQ(book->chapters.size(), 1u);
    EXPECT_FALSE(book->chapters[0].chapterAudio);
    EXPECT_TRUE(book->chapters[0].isDoneSummarise);
    EXPECT_EQ(book->openTime, 1700000000);

    auto text = encodeJsonText(*book);
    ASSERT_TRUE(text);
    // The integer 0 of last_read_percent is written as 0.0, extra is dropped, and the absent tone,
    // format, length and chapter_audio are left out rather than written as null.
    EXPECT_EQ(*text,
              R"({"id":"1700000000","title":"T","subtitle":"","thumb":"book_sample_7","introduction":"I","author":"A",)"
              R"("language":"en","open_time":1700000000,"last_read_percent":0.0,"last_read_chapter":0,)"
              R"("is_done_summarise":false,"created_date":1700000000,"id_category":"","chapters":[{"id":"intro_1700000000",)"
              R"("title":"Intro","content":"I","ideas":[],"is_done_summarise":true}]})");

    // Present optional values are written after the chapters, in field order, and read back.
    book->format = "key_idea";
    // Format is set before tone, yet the check below finds tone written first, so the written
    // order comes from the record and not from the order of assignment; length stays absent and is
    // still left out.
    book->tone = "calm";
    book->chapters[0].chapterAudio = "1700000000_intro_1700000000";
    auto again = decodeJsonText<BookModel>(*encodeJsonText(*book));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *book);
    EXPECT_NE(encodeJsonText(*book)->find(R"("chapters":[{"id":"intro_1700000000","title":"Intro","content":"I","ideas":[],"is_done_summarise":true,"chapter_audio":"1700000000_intro_1700000000"}],"tone":"calm","format":"key_idea"})"),
              std::string::npos);
}

TEST(Records, StrictDecodingRejectsMissingAndMistypedValues) {
    const std::string limits =
        R"({"load_more":10,"input_search":3,"book_recently_count":5,"update_suggestion_request_count":3})";
    // chapter_audio is left out here, and decoding accepts that because the key is optional.
    const std::string chapter = R"({"id":"c","title":"t","content":"","ideas":["a"],"is_done_summarise":false})";
    const std::string ads = R"({"interstital":{"enable":true,"time":120},"banner":{"enable":false}})";
    const std::string options =
        R"({"format":[{"id":"f","title":"F","value":"detail"}],"length":[],"tone":[{"id":"t","title":"T","value":"calm"}]})";
    // id and finish_reason are keys the reply records do not have, and decoding ignores them.
    const std::string reply = R"({"id":"x","choices":[{"message":{"role":"assistant","content":"{}"},"finish_reason":"stop"}]})";
    const std::string models = R"({"main":"m","search":"s","text2speech":{"voice":"v","style":0,"speed":1,"stability":0.5,"similarity_boost":0.75}})";
    // books comes before description here, unlike in encoded output, so reading does not depend on
    // key order.
    const std::string feature = R"({"id":"1","title":"t","books":[],"description":"d","thumb":"x"})";
    const std::string onboarding = R"({"version":"onboarding_v1","data":[{"title":"a","subtitle":"b","thumb":"c","textHighlight":"a"}]})";
    // what labels a failure, decode is the row's type-erased decoder and ok says whether decoding
    // must succeed.
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> decode;
        std::string text;
        bool ok;
    };
    // Because replaced edits the first match, "book with one bad chapter" changes the chapter's
    // is_done_summarise, since the book's own is false. Integers refuse 2.5, true and 2^63, one
    // past the largest signed 64-bit value. Unknown keys such as extra, is_premium, finish_reason
    // and x are ignored. Keys under other names (interstitial, formatConfig, loadMore, bookIdList)
    // leave the real key missing. An empty choices list is accepted, and the last three rows
    // require one whole JSON object with nothing after it.
    const Case cases[] = {
        {"book as given", decodes<BookModel>(), sampleBook, true},
        {"book without created_date", decodes<BookModel>(), replaced(sampleBook, R"("created_date":1700000000,)", ""), false},
        {"book with is_premium", decodes<BookModel>(), replaced(sampleBook, R"("extra":1)", R"("is_premium":true)"), true},
        {"book with a text open_time", decodes<BookModel>(), replaced(sampleBook, "\"open_time\":1700000000", "\"open_time\":\"1\""), false},
        {"book with a null title", decodes<BookModel>(), replaced(sampleBook, R"("title":"T")", R"("title":null)"), false},
        {"book with one bad chapter", decodes<BookModel>(), replaced(sampleBook, R"("is_done_summarise":true)", R"("is_done_summarise":1)"), false},
        {"chapter", decodes<ChapterModel>(), chapter, true},
        {"chapter done as 1", decodes<ChapterModel>(), replaced(chapter, "false", "1"), false},
        {"chapter ideas as text", decodes<ChapterModel>(), replaced(chapter, R"(["a"])", R"("a")"), false},
        {"limits", decodes<LimitConfigModel>(), limits, true},
        {"limits load_more 2.5", decodes<LimitConfigModel>(), replaced(limits, "10", "2.5"), false},
        {"limits load_more true", decodes<LimitConfigModel>(), replaced(limits, "10", "true"), false},
        {"limits load_more 2^63", decodes<LimitConfigModel>(), replaced(limits, "10", "9223372036854775808"), false},
        {"limits without a key", decodes<LimitConfigModel>(), replaced(limits, R"("input_search":3,)", ""), false},
        {"ads", decodes<AdsConfigModel>(), ads, true},
        {"ads spelled interstitial", decodes<AdsConfigModel>(), replaced(ads, "interstital", "interstitial"), false},
        {"ads time 120.5", decodes<AdsConfigModel>(), replaced(ads, "120", "120.5"), false},
        {"ads time as text", decodes<AdsConfigModel>(), replaced(ads, "120", "\"120\""), false},
        {"ads without banner", decodes<AdsConfigModel>(), replaced(ads, R"(,"banner":{"enable":false})", ""), false},
        {"options", decodes<SummarizeConfigsModel>(), options, true},
        {"options under field names", decodes<SummarizeConfigsModel>(), replaced(options, "\"format\"", "\"formatConfig\""), false},
        {"options tone entry without value", decodes<SummarizeConfigsModel>(), replaced(options, R"(,"value":"calm")", ""), false},
        {"prompts", decodes<PromptConfigModel>(), prompts(), true},
        {"prompts with a field name", decodes<PromptConfigModel>(), prompts("loadMore"), false},
        {"models", decodes<ModelConfigModel>(), models, true},
        {"models without text2speech", decodes<ModelConfigModel>(), R"({"main":"m","search":"s"})", false},
        {"reply with extra keys", decodes<MainResponseModel>(), reply, true},
        {"reply with no choices", decodes<MainResponseModel>(), R"({"choices":[]})", true},
        {"reply without choices", decodes<MainResponseModel>(), R"({"id":"x"})", false},
        {"reply with null content", decodes<MainResponseModel>(), replaced(reply, R"("content":"{}")", R"("content":null)"), false},
        {"book list", decodes<ResponseBookSearchModel>(), R"({"data":[{"title":"a","subtitle":"","author":"b","chapters":[]}],"x":1})", true},
        {"book list with a null subtitle", decodes<ResponseBookSearchModel>(), R"({"data":[{"title":"a","subtitle":null,"author":"b","chapters":[]}]})", false},
        {"book list under another key", decodes<ResponseBookSearchModel>(), R"({"books":[]})", false},
        {"key-idea summary without ideas", decodes<ResponseSumChapterModel>(), R"({"content":"c"})", false},
        {"feature", decodes<FeatureModel>(), feature, true},
        {"feature with bookIdList", decodes<FeatureModel>(), replaced(feature, "\"books\"", "\"bookIdList\""), false},
        {"reading options without bgColor", decodes<ReadOptionModel>(), R"({"textSize":16,"textFont":1,"brightness":0.5})", false},
        {"noise volume too large for a float", decodes<NoiseModel>(), R"({"idNoise":"a","icon":"b","nameNoise":"c","audio":"d","volume":1e300})", false},
        {"onboarding", decodes<OnboardingVersion>(), onboarding, true},
        {"onboarding page without textHighlight", decodes<OnboardingVersion>(), replaced(onboarding, R"(,"textHighlight":"a")", ""), false},
        {"a record from an array", decodes<AdsModel>(), R"([{"interstitialLastTime":1}])", false},
        {"not JSON", decodes<AdsModel>(), R"({"interstitialLastTime":1)", false},
        {"trailing text", decodes<AdsModel>(), R"({"interstitialLastTime":1} x)", false},
    };
    // Each failure prints the row's label and the exact text tried.
    for (const auto& c : cases) EXPECT_EQ(c.decode(c.text), c.ok) << c.what << ": " << c.text;
}

TEST(Records, KeysAreWrittenInTheRecordsOwnOrder) {
    EXPECT_EQ(*encodeJsonText(AdsConfigModel{{true, 120}, {false}}),
              R"({"interstital":{"enable":true,"time":120},"banner":{"enable":false}})");
    // A default BookAppModel writes its four lists as empty arrays, not as missing keys.
    EXPECT_EQ(*encodeJsonText(BookAppModel{}), R"({"freeList":[],"newReleasedList":[],"featureList":[],"collectionList":[]})");
    // books comes last in both FeatureModel and CollectionModel, after description and thumb.
    EXPECT_EQ(*encodeJsonText(FeatureModel{"1", "t", {}, "d", "x"}),
              R"({"id":"1","title":"t","description":"d","thumb":"x","books":[]})");
    EXPECT_EQ(*encodeJsonText(CollectionModel{"1", "t", "x", "d", {}}),
              R"({"id":"1","title":"t","thumb":"x","description":"d","books":[]})");
    // An absent response_format is left out; when present it sits between model and messages, and
    // empty messages are still written as [].
    EXPECT_EQ(*encodeJsonText(MainRequestModel{"gpt", std::nullopt, {{"user", "hi"}}}),
              R"({"model":"gpt","messages":[{"role":"user","content":"hi"}]})");
    EXPECT_EQ(*encodeJsonText(MainRequestModel{"gpt", FormatType{"json_object"}, {}}),
              R"({"model":"gpt","response_format":{"type":"json_object"},"messages":[]})");
    // Default records write their defaults: isFirstHome true, count_create 1, the other flags
    // false, and empty strings.
    EXPECT_EQ(*encodeJsonText(RatingPopConfigModel{}), R"({"isFirstHome":true,"count_create":1,"canShow":false,"didShow":false})");
    EXPECT_EQ(*encodeJsonText(OptionsSumModel{}), R"({"sumFormat":"","sumLength":"","tone":"","language":""})");
    EXPECT_EQ(*encodeJsonText(LimitConfigModel{1, 2, 3, 4}),
              R"({"load_more":1,"input_search":2,"book_recently_count":3,"update_suggestion_request_count":4})");
    // codingKeyFromRawValue maps wire names to keys and gives none for the field-style searchText,
    // while rawValue maps a key back to its snake_case name.
    EXPECT_EQ(LimitConfigModel::codingKeyFromRawValue("load_more"), LimitConfigModel::CodingKeys::loadMore);
    EXPECT_FALSE(PromptConfigModel::codingKeyFromRawValue("searchText"));
    EXPECT_EQ(PromptConfigModel::rawValue(PromptConfigModel::CodingKeys::sumKeyIdeaChapter), "sum_key_idea_chapter");
}

TEST(Records, FloatsAreShortestTextAndNonFiniteOrBadTextCannotBeEncoded) {
    ReadOptionModel option;
    option.brightness = 0.7f;
    auto text = encodeJsonText(option);
    ASSERT_TRUE(text);
    // 0.7f is written as 0.7, the shortest text that reads back to the same float, which the
    // decode below confirms.
    EXPECT_EQ(*text, R"({"textSize":16,"textFont":1,"brightness":0.7,"bgColor":"light"})");
    EXPECT_EQ(decodeJsonText<ReadOptionModel>(*text)->brightness, 0.7f);

    // Each value must survive an encode and a decode exactly: a repeating fraction, tiny values,
    // the largest float, the smallest denormal and negative zero.
    for (float f : {0.1f, 1.0f / 3.0f, 33.333332f, 1e-7f, std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::denorm_min(), -0.0f}) {
        NoiseModel noise{"a", "ic_a", "A", "a", f};
        auto back = decodeJsonText<NoiseModel>(*encodeJsonText(noise));
        ASSERT_TRUE(back) << f;
        EXPECT_EQ(back->volume, f);
    }

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        option.brightness = bad;
        EXPECT_FALSE(encodeJsonText(option));
        // One bad float inside an array fails the whole encoding rather than producing partial
        // text.
        EXPECT_FALSE(encodeJsonText(std::vector<ReadOptionModel>{ReadOptionModel{}, option}));
    }
    // A string that is not valid UTF-8 cannot be encoded either.
    EXPECT_FALSE(encodeJsonText(std::string("caf\xC3")));
}

TEST(Records, EqualityComparesEveryFieldInOrder) {
    auto book = *decodeJsonText<BookModel>(sampleBook);
    auto other = book;
    EXPECT_EQ(book, other);
    // One float field that differs is enough to make the books unequal.
    other.lastReadPercent = 0.5f;
    EXPECT_NE(book, other);

    other = book;
    book.chapters.push_back(ChapterModel{"c2", "Two", "", {}, false, std::nullopt});
    // The same two chapters in the other order compare unequal, so list fields are compared
    // element by element, in order.
    other.chapters = {book.chapters[1], book.chapters[0]};
    EXPECT_NE(book, other);

    EXPECT_NE((BookSearchModel{"t", "", "a", {"1", "2"}}), (BookSearchModel{"t", "", "a", {"2", "1"}}));
    EXPECT_NE((FeatureModel{"1", "t", {book, other}, "d", "x"}), (FeatureModel{"1", "t", {other, book}, "d", "x"}));
}

TEST(Records, TextsTravelUnchangedAndErrorsKeepTheirCode) {
    // Quotes, a newline and non-ASCII characters must all come back unchanged after a round trip.
    MessageModel message{"user", "He said \"hi\"\nthen left — ça va ✓"};
    auto text = encodeJsonText(message);
    ASSERT_TRUE(text);
    EXPECT_EQ(decodeJsonText<MessageModel>(*text)->content, message.content);
    EXPECT_NE(text->find("ça va ✓"), std::string::npos);  // only what JSON requires is escaped

    // makeErrorModel writes the numeric code as its decimal text, including a minus sign.
    EXPECT_EQ(makeErrorModel(-1, "x").statusCode, "-1");
    EXPECT_EQ(makeErrorModel(401, "Unauthorized"), (ErrorModel{"401", "Unauthorized"}));
}
