#include "BookAppModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const CollectionModel& value) {
    json_coding::ObjectWriter(out)
        .field("id", value.id)
        .field("title", value.title)
        .field("thumb", value.thumb)
        .field("description", value.description)
        .field("books", value.bookIdList);
}

bool fromJson(const nlohmann::json& in, CollectionModel& out) {
    CollectionModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("id", decoded.id)
                  .required("title", decoded.title)
                  .required("thumb", decoded.thumb)
                  .required("description", decoded.description)
                  .required("books", decoded.bookIdList)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const FeatureModel& value) {
    json_coding::ObjectWriter(out)
        .field("id", value.id)
        .field("title", value.title)
        .field("description", value.description)
        .field("thumb", value.thumb)
        .field("books", value.bookIdList);
}

bool fromJson(const nlohmann::json& in, FeatureModel& out) {
    FeatureModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("id", decoded.id)
                  .required("title", decoded.title)
                  .required("books", decoded.bookIdList)
                  .required("description", decoded.description)
                  .required("thumb", decoded.thumb)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const BookAppModel& value) {
    json_coding::ObjectWriter(out)
        .field("freeList", value.freeList)
        .field("newReleasedList", value.newReleasedList)
        .field("featureList", value.featureList)
        .field("collectionList", value.collectionList);
}

bool fromJson(const nlohmann::json& in, BookAppModel& out) {
    BookAppModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("freeList", decoded.freeList)
                  .required("newReleasedList", decoded.newReleasedList)
                  .required("featureList", decoded.featureList)
                  .required("collectionList", decoded.collectionList)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
