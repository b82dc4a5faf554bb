#pragma once
#include <string>
#include <vector>

namespace vireloom {

// One cover of the onboarding strips.
struct thumbOnboardingModel {
    std::string thumb;   // cover image name
    std::string title;
    std::string author;
};

// The thirteen covers "book_sample_1" to "book_sample_13", in that order.
const std::vector<thumbOnboardingModel>& onboardingCoverTable();

}  // namespace vireloom
