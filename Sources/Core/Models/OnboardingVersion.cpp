/*
 * Codes an onboarding design as a "version" string plus a "data" array of page objects, each page
 * holding four required string keys, including the camelCase "textHighlight". Reading a version
 * decodes every page through the page table. One page that lacks a key or holds a non-string value
 * fails the whole version, and the target keeps its earlier pages.
 */
#include "OnboardingVersion.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto onboardingItemFields = json_coding::fields(
    json_coding::field("title", &OnboardingItem::title),
    json_coding::field("subtitle", &OnboardingItem::subtitle),
    json_coding::field("thumb", &OnboardingItem::thumb),
    json_coding::field("textHighlight", &OnboardingItem::textHighlight));
}  // namespace

void toJson(nlohmann::ordered_json& out, const OnboardingItem& value) {
    json_coding::writeFields(out, value, onboardingItemFields);
}

bool fromJson(const nlohmann::json& in, OnboardingItem& out) {
    return json_coding::readFields(in, out, onboardingItemFields);
}

namespace {
constexpr auto onboardingVersionFields = json_coding::fields(
    json_coding::field("version", &OnboardingVersion::version),
    json_coding::field("data", &OnboardingVersion::data));
}  // namespace

void toJson(nlohmann::ordered_json& out, const OnboardingVersion& value) {
    json_coding::writeFields(out, value, onboardingVersionFields);
}

bool fromJson(const nlohmann::json& in, OnboardingVersion& out) {
    return json_coding::readFields(in, out, onboardingVersionFields);
}

}  // namespace vireloom
