#pragma once
#include <functional>
#include <optional>

#include "Platform/AppError.h"

namespace vireloom {

class ViewController;

// Gathers the user's advertising consent through the consent form.
class ConsentManager {
public:
    static ConsentManager& shared();

    // Updates the consent information and, when that worked, loads and presents the form from
    // `screen` if one is required. `completion` gets the first error, or none.
    void gatherConsent(ViewController* screen, std::function<void(std::optional<AppError>)> completion);
    // Whether ads may be requested.
    bool canRequestAds() const;

private:
    ConsentManager() = default;
};

}  // namespace vireloom
