/*
 * Maps the book listings to and from JSON. Collections, features and the app model each have one
 * constant field table, internal to this file, that drives both the writer and the reader. The app
 * model's table names four list members by keys equal to their names.
 */
#include "BookAppModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
// The JSON key "books" is read into and written from bookIdList; it is the one key here that
// differs from its member's name.
constexpr auto collectionModelFields = json_coding::fields(
    json_coding::field("id", &CollectionModel::id),
    json_coding::field("title", &CollectionModel::title),
    json_coding::field("thumb", &CollectionModel::thumb),
    json_coding::field("description", &CollectionModel::description),
    json_coding::field("books", &CollectionModel::bookIdList));
}  // namespace

void toJson(nlohmann::ordered_json& out, const CollectionModel& value) {
    json_coding::writeFields(out, value, collectionModelFields);
}

bool fromJson(const nlohmann::json& in, CollectionModel& out) {
    return json_coding::readFields(in, out, collectionModelFields);
}

namespace {
// The keys are the same as a collection's, with description listed before thumb, and "books" again
// fills bookIdList.
constexpr auto featureModelFields = json_coding::fields(
    json_coding::field("id", &FeatureModel::id),
    json_coding::field("title", &FeatureModel::title),
    json_coding::field("description", &FeatureModel::description),
    json_coding::field("thumb", &FeatureModel::thumb),
    json_coding::field("books", &FeatureModel::bookIdList));
}  // namespace

void toJson(nlohmann::ordered_json& out, const FeatureModel& value) {
    json_coding::writeFields(out, value, featureModelFields);
}

bool fromJson(const nlohmann::json& in, FeatureModel& out) {
    return json_coding::readFields(in, out, featureModelFields);
}

namespace {
// These keys match the member names exactly, unlike the nested "books" key.
constexpr auto bookAppModelFields = json_coding::fields(
    json_coding::field("freeList", &BookAppModel::freeList),
    json_coding::field("newReleasedList", &BookAppModel::newReleasedList),
    json_coding::field("featureList", &BookAppModel::featureList),
    json_coding::field("collectionList", &BookAppModel::collectionList));
}  // namespace

void toJson(nlohmann::ordered_json& out, const BookAppModel& value) {
    json_coding::writeFields(out, value, bookAppModelFields);
}

// Passes readFields' answer for the outer table through unchanged.
bool fromJson(const nlohmann::json& in, BookAppModel& out) {
    return json_coding::readFields(in, out, bookAppModelFields);
}

}  // namespace vireloom
