#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Models/BookModel.h"
#include "Models/OnboardingVersion.h"

namespace vireloom {

class ModelManagerImpl;

// Reads the JSON files bundled with the app.
class JsonService {
public:
    // Publishes the bundled suggestions on the store's relay and stores them; nothing on failure.
    static void loadSuggestionBooks(ModelManagerImpl& modelManager);
    // The pages of the first entry of that version, or nothing.
    static std::optional<std::vector<OnboardingItem>> loadOnboardingPages(const std::string& version);
    // The guided tour's example book, or nothing.
    static std::optional<BookModel> loadGuideExampleBook();
};

}  // namespace vireloom
