/*
 * Declares the remote ads configuration as two nested switch records, each with its own JSON
 * writer and reader.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// Interstitial switch and minimum pause in seconds.
struct InterstitalAdModel {
    bool enable = false;
    // Defaults to zero, and enable defaults to false, so a model built with no values has the
    // interstitial off.
    std::int64_t time = 0;

    bool operator==(const InterstitalAdModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const InterstitalAdModel& value);
bool fromJson(const nlohmann::json& in, InterstitalAdModel& out);

// Banner switch; decoded, read by nothing.
struct BannerAdModel {
    bool enable = false;

    bool operator==(const BannerAdModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const BannerAdModel& value);
bool fromJson(const nlohmann::json& in, BannerAdModel& out);

// The remote ads configuration.
struct AdsConfigModel {
    // The member is named as written, and its JSON key in the source table uses the same text.
    InterstitalAdModel interstital;
    BannerAdModel banner;

    // Defaulted equality compares both nested records member by member, so any differing switch or
    // pause makes two configurations unequal.
    bool operator==(const AdsConfigModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const AdsConfigModel& value);
bool fromJson(const nlohmann::json& in, AdsConfigModel& out);

}  // namespace vireloom
