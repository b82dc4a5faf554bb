#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

#include "Models/CompactJsonWriter.h"

using namespace vireloom;
using nlohmann::ordered_json;

namespace {

// What the JSON library itself writes, or nothing where it refuses (invalid UTF-8).
std::optional<std::string> libraryDump(const ordered_json& document) {
    try {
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
        ordered_json document = {{"id", "b1"}, {"text", text}, {text.empty() ? "k" : text, {1, -2, 3.25, true, nullptr}}};
        EXPECT_EQ(CompactJsonWriter::write(document), libraryDump(document)) << text;
    }
}

TEST(CompactJsonWriter, MatchesTheLibraryOnRandomBytesAndNumbers) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 24, '\0');
        for (auto& c : text) c = static_cast<char>(random() % 256);
        ordered_json document = ordered_json::object();
        document["text"] = text;
        document["numbers"] = {static_cast<std::int64_t>(random()) - (1LL << 31), 1e300, 0.1f, -0.0,
                               std::numeric_limits<std::uint64_t>::max()};
        document["nested"] = {{"list", ordered_json::array()}, {"object", ordered_json::object()}};
        ASSERT_EQ(CompactJsonWriter::write(document), libraryDump(document)) << round;
    }
}

TEST(CompactJsonWriter, RefusesNumbersTheLibraryWouldWriteAsNull) {
    for (double number : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(CompactJsonWriter::write(ordered_json{{"n", {1, number}}}));
}
