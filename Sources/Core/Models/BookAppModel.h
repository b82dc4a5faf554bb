/*
 * Declares the explore catalogue, which holds free and newly released books, featured lists and
 * collections, each list holding whole BookModel values. Each of the three types has toJson and
 * fromJson coders, so encoding a catalogue nests its lists and their books.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"
#include "Models/BookModel.h"

namespace vireloom {

// One collection of books.
struct CollectionModel {
    std::string id;
    std::string title;
    std::string thumb;
    std::string description;
    std::vector<BookModel> bookIdList;

    bool operator==(const CollectionModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const CollectionModel& value);
bool fromJson(const nlohmann::json& in, CollectionModel& out);

// One featured list; its books are written last.
struct FeatureModel {
    std::string id;
    std::string title;
    std::vector<BookModel> bookIdList;
    std::string description;
    std::string thumb;

    bool operator==(const FeatureModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const FeatureModel& value);
bool fromJson(const nlohmann::json& in, FeatureModel& out);

// One explore catalogue.
struct BookAppModel {
    std::vector<BookModel> freeList;
    std::vector<BookModel> newReleasedList;
    std::vector<FeatureModel> featureList;
    std::vector<CollectionModel> collectionList;

    // Defaulted equality compares the four lists element by element, so two catalogues are equal
    // only when every nested book, feature and collection matches in the same order.
    bool operator==(const BookAppModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const BookAppModel& value);
bool fromJson(const nlohmann::json& in, BookAppModel& out);

}  // namespace vireloom
