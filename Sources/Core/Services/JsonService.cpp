/*
 * Loads three bundled JSON files through Bundle::main and decodeJsonText: the suggestion books,
 * which are also stored into the settings; onboarding pages matched by version; and the guide's
 * example book. Each returns nothing when its file is absent or does not decode.
 */
#include "JsonService.h"

#include "Io/Bundle.h"
#include "Models/BookSearchModel.h"
#include "Models/JsonCoding.h"
#include "Platform/Console.h"
#include "UserDefaultService.h"

namespace vireloom {

namespace {
// The same fixed text is logged for every decode failure, whatever went wrong.
const char* kDecodeError = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
}

std::optional<std::vector<BookSearchModel>> JsonService::loadSuggestionBooks(UserDefaultService& settings) {
    const Bundle& bundle = Bundle::main();
    // A missing file returns quietly; only a failed read or decode logs.
    if (!bundle.path("suggestion_book", "json")) return std::nullopt;
    auto text = bundle.readText("suggestion_book.json");
    auto books = text ? decodeJsonText<std::vector<BookSearchModel>>(*text) : std::nullopt;
    if (!books) {
        Console::log(std::string("Decode error:") + kDecodeError);
        return std::nullopt;
    }
    // Settings are written only after a full decode, so a bad file leaves the stored suggestions
    // as they were.
    settings.setSuggestionBook(*books);
    return books;
}

std::optional<std::vector<OnboardingItem>> JsonService::loadOnboardingPages(const std::string& version) {
    auto text = Bundle::main().readText("data_onboarding.json");
    if (!text) return std::nullopt;
    auto versions = decodeJsonText<std::vector<OnboardingVersion>>(*text);
    if (!versions) return std::nullopt;
    // The first entry whose version equals the one asked for wins; no match, or a read or decode
    // failure, gives nothing and logs nothing.
    for (const auto& v : *versions)
        if (v.version == version) return v.data;
    return std::nullopt;
}

std::optional<BookModel> JsonService::loadGuideExampleBook() {
    const Bundle& bundle = Bundle::main();
    if (!bundle.path("data_guide_book", "json")) {
        Console::log("❌ File not found");
        return std::nullopt;
    }
    auto text = bundle.readText("data_guide_book.json");
    auto book = text ? decodeJsonText<BookModel>(*text) : std::nullopt;
    if (!book) Console::log(std::string("❌ Decode error:") + kDecodeError);
    return book;
}

}  // namespace vireloom
