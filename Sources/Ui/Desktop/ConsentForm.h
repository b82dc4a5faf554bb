#pragma once
#include <functional>
#include <optional>

#include "Platform/AppError.h"

namespace vireloom {

class ViewController;

// Stand-in for the consent-form package. There is no consent service on this machine: an update
// succeeds on the next main-queue turn, no form is required and ads may not be requested, unless
// a test scripts otherwise. Answers always arrive on the main scheduler.
class ConsentForm {
public:
    using Completion = std::function<void(std::optional<AppError> error)>;

    // Request parameters: only the debug settings, which the stand-in ignores.
    struct RequestParameters {
        bool debugSettings = false;
    };

    // The consent information's update with `parameters`.
    static void requestConsentInfoUpdate(const RequestParameters& parameters, Completion completion);
    // Loads the form and presents it from `screen` when one is required; the error of this step.
    static void loadAndPresentIfRequired(ViewController* screen, Completion completion);
    // Whether ads may be requested (consent given, now or in an earlier run).
    static bool canRequestAds();

    // Scripting (tests): what the next update and form step answer, `delay` seconds later, and the
    // may-request-ads flag once the form step has answered.
    struct Script {
        std::optional<AppError> updateError;
        std::optional<AppError> formError;
        double delay = 0;
        bool canRequestAdsBefore = false;
        bool canRequestAdsAfter = false;
    };
    static void setScriptForTesting(std::optional<Script> script);
    // How many forms were presented.
    static int presentedForms();
};

}  // namespace vireloom
