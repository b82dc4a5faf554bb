/*
 * Declares the onboarding page and onboarding design records with JSON coding and memberwise
 * equality.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// One onboarding page.
struct OnboardingItem {
    std::string title;
    std::string subtitle;
    std::string thumb;
    // Must be a JSON string when decoding; a null value counts as not text and fails the page.
    std::string textHighlight;

    bool operator==(const OnboardingItem&) const = default;
};

void toJson(nlohmann::ordered_json& out, const OnboardingItem& value);
bool fromJson(const nlohmann::json& in, OnboardingItem& out);

// The pages of one onboarding design.
struct OnboardingVersion {
    std::string version;
    // Pages in the order of the JSON array; an empty array is a valid design with no pages.
    std::vector<OnboardingItem> data;

    bool operator==(const OnboardingVersion&) const = default;
};

void toJson(nlohmann::ordered_json& out, const OnboardingVersion& value);
bool fromJson(const nlohmann::json& in, OnboardingVersion& out);

}  // namespace vireloom
