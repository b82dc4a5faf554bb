#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Models/OnboardingVersion.h"

namespace vireloom {

class UserDefaultService;

// Reads the JSON files bundled with the app.
class JsonService {
public:
    // Reads the bundled suggestions and stores them in `settings`; nothing on failure. Any thread.
    static std::optional<std::vector<BookSearchModel>> loadSuggestionBooks(UserDefaultService& settings);
    // The pages of the first entry of that version, or nothing.
    static std::optional<std::vector<OnboardingItem>> loadOnboardingPages(const std::string& version);
    // The guided tour's example book, or nothing.
    static std::optional<BookModel> loadGuideExampleBook();
};

}  // namespace vireloom
