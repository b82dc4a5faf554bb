/*
 * Checks that CompactJsonWriter::write gives byte for byte the compact text the JSON library
 * itself dumps, and gives nothing wherever that strict dump throws. Fixed texts try escapes, an
 * inner NUL, multibyte characters and each kind of malformed UTF-8, both as values and as keys.
 * Seeded random rounds mix bytes with extreme numbers, and non-finite numbers must be refused. The
 * last test holds encodeJsonText on a BookModel to the text of its toJson document, including
 * records that neither path can write.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

#include "Models/BookModel.h"
#include "Models/CompactJsonWriter.h"
#include "Models/JsonCoding.h"

using namespace vireloom;
using nlohmann::ordered_json;

namespace {

// What the JSON library itself writes, or nothing where it refuses (invalid UTF-8).
std::optional<std::string> libraryDump(const ordered_json& document) {
    try {
        // An indent of -1 gives one line with no spaces; ensure_ascii false keeps non-ASCII bytes
        // as they are; the strict handler makes invalid UTF-8 throw rather than be replaced.
        return document.dump(-1, ' ', false, ordered_json::error_handler_t::strict);
    } catch (const ordered_json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

TEST(CompactJsonWriter, WritesWhatTheLibraryWritesAndRefusesWhatItRefuses) {
    const std::string texts[] = {
        "",
        "plain text, with / and ' and ~",
        "quote \" backslash \\ controls \b\f\n\r\t and \x01\x1f\x7f",
        std::string("nul \0 inside", 12),
        "accents é, CJK 書, emoji 😀, U+FFFF \xEF\xBF\xBF, U+10FFFF \xF4\x8F\xBF\xBF",
        "lone continuation \x80",
        "cut short \xE6\x9B",
        "overlong \xC0\xAF and \xE0\x80\xAF",
        "surrogate \xED\xA0\x80",
        "above U+10FFFF \xF4\x90\x80\x80",
        "bad lead \xF8\x88\x80\x80\x80",
    };
    for (const auto& text : texts) {
        // The text is also used as a key so that key escaping and key checks are compared too; the
        // empty text takes the key "k" instead.
        ordered_json document = {{"id", "b1"}, {"text", text}, {text.empty() ? "k" : text, {1, -2, 3.25, true, nullptr}}};
        // Both sides are optionals, so a malformed text passes only when both give nothing.
        EXPECT_EQ(CompactJsonWriter::write(document), libraryDump(document)) << text;
    }
}

TEST(CompactJsonWriter, MatchesTheLibraryOnRandomBytesAndNumbers) {
    // The fixed seed gives every run the same 2000 documents, so the round printed on failure can
    // be replayed.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        // Every other round mostly plain text with a byte of any value here and there, so that each
        // kind of byte lands at each place of a run of plain ones.
        const bool mostlyPlain = round % 2 != 0;
        // Plain rounds make up to 47 bytes and the others up to 23.
        std::string text(random() % (mostlyPlain ? 48 : 24), '\0');
        // In plain rounds about one byte in twelve takes any value from 0 to 255; the rest are
        // lowercase letters.
        for (auto& c : text)
            c = static_cast<char>(mostlyPlain && random() % 12 != 0 ? 'a' + random() % 26 : random() % 256);
        ordered_json document = ordered_json::object();
        document["text"] = text;
        // The generator yields 0 to 2^32-1, so subtracting 2^31 gives a signed range; an output of
        // 0 becomes -2147483648. The float 0.1f widens to a double that is not 0.1, and the
        // unsigned maximum lies beyond int64.
        document["numbers"] = {static_cast<std::int64_t>(random()) - (1LL << 31), 1e300, 0.1f, -0.0,
                               std::numeric_limits<std::uint64_t>::max()};
        // Empty containers must come out as [] and {}.
        document["nested"] = {{"list", ordered_json::array()}, {"object", ordered_json::object()}};
        ASSERT_EQ(CompactJsonWriter::write(document), libraryDump(document)) << round;
    }
}

// The library would dump infinity and NaN as null, so the writer must answer nothing for them.
TEST(CompactJsonWriter, RefusesNumbersTheLibraryWouldWriteAsNull) {
    for (double number : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(CompactJsonWriter::write(ordered_json{{"n", {1, number}}}));
}

namespace {

// The text a book had before it could be written straight from its fields: its document, then written.
std::optional<std::string> throughDocument(const BookModel& book) {
    ordered_json document;
    toJson(document, book);
    return CompactJsonWriter::write(document);
}

}  // namespace

TEST(CompactJsonWriter, ABookWrittenStraightFromItsFieldsIsTheTextOfItsDocument) {
    // Stored rows are compared and rewritten byte for byte: both ways must agree on every record,
    // including those neither can write.
    ChapterModel plain{"c1", "Chapter", "text", {"idea"}, true, std::nullopt};
    struct Case {
        const char* what;
        std::function<void(BookModel&)> change;
    };
    // Each case starts from a default BookModel and changes one group of fields; the float
    // percents test how the shortest text of a float is chosen.
    const Case cases[] = {
        {"empty strings, no chapters, no options", [](BookModel&) {}},
        {"escapes and controls", [](BookModel& b) { b.title = "q \" b \\ \b\f\n\r\t \x01\x1f\x7f /"; }},
        {"a NUL inside", [](BookModel& b) { b.author = std::string("a\0b", 3); }},
        {"non-ASCII", [](BookModel& b) { b.introduction = "é 書 😀 \xEF\xBF\xBF \xF4\x8F\xBF\xBF"; }},
        {"invalid UTF-8 in a chapter", [&](BookModel& b) { b.chapters = {plain}; b.chapters[0].ideas = {"ok", "cut \xE6\x9B"}; }},
        {"a surrogate in an option", [](BookModel& b) { b.tone = "\xED\xA0\x80"; }},
        {"every option, empty too", [](BookModel& b) { b.tone = ""; b.format = "key_idea"; b.length = "short"; }},
        {"chapter audio present and absent", [&](BookModel& b) { b.chapters = {plain, plain}; b.chapters[1].chapterAudio = "x_c1"; }},
        {"empty idea lists", [&](BookModel& b) { b.chapters = {plain}; b.chapters[0].ideas.clear(); }},
        {"integer extremes", [](BookModel& b) { b.openTime = INT64_MIN; b.createdDate = INT64_MAX; b.lastReadChapter = -1; }},
        {"a third", [](BookModel& b) { b.lastReadPercent = 100.0f / 3; }},
        {"a twelfth", [](BookModel& b) { b.lastReadPercent = 100.0f / 12; }},
        {"a whole percent", [](BookModel& b) { b.lastReadPercent = 100.0f; }},
        {"minus zero", [](BookModel& b) { b.lastReadPercent = -0.0f; }},
        {"tiny", [](BookModel& b) { b.lastReadPercent = 1e-7f; }},
        {"denormal", [](BookModel& b) { b.lastReadPercent = std::numeric_limits<float>::denorm_min(); }},
        {"huge", [](BookModel& b) { b.lastReadPercent = std::numeric_limits<float>::max(); }},
        {"infinite", [](BookModel& b) { b.lastReadPercent = std::numeric_limits<float>::infinity(); }},
        {"not a number", [](BookModel& b) { b.lastReadPercent = std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const auto& c : cases) {
        BookModel book;
        c.change(book);
        EXPECT_EQ(encodeJsonText(book), throughDocument(book)) << c.what;
    }
    // Random percents, the one number a page turn changes.
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        BookModel book;
        std::uint32_t bits = static_cast<std::uint32_t>(random());
        // Copying raw bits rather than casting lets any float pattern occur, including NaN,
        // infinities, denormals and minus zero.
        std::memcpy(&book.lastReadPercent, &bits, sizeof bits);
        ASSERT_EQ(encodeJsonText(book), throughDocument(book)) << bits;
    }
}
