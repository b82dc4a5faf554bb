/*
 * Encodes BookModel as JSON in two ways. toJson builds a document from the full field table, and
 * writeJson writes compact text straight from the fields. The field list is split at chapters so a
 * caller can supply each chapter's text itself. BookRowEncoder does this to reuse text it wrote
 * earlier, while the two-argument writeJson writes every chapter afresh.
 */
#include "BookModel.h"

#include "JsonFields.h"

#include <tuple>

namespace vireloom {

namespace {
constexpr const char* chaptersKey = "chapters";
// The keys before and after the chapters, which a row may write on its own (see writeJson below).
constexpr auto fieldsBeforeChapters = json_coding::fields(
    json_coding::field("id", &BookModel::id),
    json_coding::field("title", &BookModel::title),
    json_coding::field("subtitle", &BookModel::subtitle),
    json_coding::field("thumb", &BookModel::thumb),
    json_coding::field("introduction", &BookModel::introduction),
    json_coding::field("author", &BookModel::author),
    json_coding::field("language", &BookModel::language),
    json_coding::field("open_time", &BookModel::openTime),
    json_coding::field("last_read_percent", &BookModel::lastReadPercent),
    json_coding::field("last_read_chapter", &BookModel::lastReadChapter),
    json_coding::field("is_done_summarise", &BookModel::isDoneSummarise),
    json_coding::field("created_date", &BookModel::createdDate),
    json_coding::field("id_category", &BookModel::idCategory));
constexpr auto fieldsAfterChapters = json_coding::fields(
    json_coding::field("tone", &BookModel::tone),
    json_coding::field("format", &BookModel::format),
    json_coding::field("length", &BookModel::length));
// Joining the three groups in this order gives the document path the same key order the piecewise
// writer produces: the fields before, then chapters, then tone, format and length.
constexpr auto bookModelFields =
    std::tuple_cat(fieldsBeforeChapters, json_coding::fields(json_coding::field(chaptersKey, &BookModel::chapters)),
                   fieldsAfterChapters);
}  // namespace

void toJson(nlohmann::ordered_json& out, const BookModel& value) {
    json_coding::writeFields(out, value, bookModelFields);
}

bool writeJson(CompactJsonWriter& out, const BookModel& value) {
    // The plain case: each chapter index is written with ChapterModel's own writeJson, which is
    // the spelling a custom ChapterTextWriter must match.
    return writeJson(out, value, [&value](CompactJsonWriter& writer, std::size_t index) {
        return writeJson(writer, value.chapters[index]);
    });
}

// Returns false as soon as any piece fails, but it still appends the closing brace, so the caller
// must discard the partial text rather than use it.
bool writeJson(CompactJsonWriter& out, const BookModel& value, const ChapterTextWriter& chapter) {
    out.put('{');
    bool first = true;
    bool ok = json_coding::writeMembersText(out, value, fieldsBeforeChapters, first);
    if (ok) {
        // first stays true only if no member has been written yet; the comma goes before the
        // chapters key only when something precedes it.
        if (!first) out.put(',');
        first = false;
        ok = out.text(chaptersKey);
        out.put(':');
        ok = ok && json_coding::writeTextArray(out, value.chapters.size(), chapter);
    }
    // The same first flag carries over, so the group after the chapters starts with a comma,
    // because the chapters member has always been written by then.
    ok = ok && json_coding::writeMembersText(out, value, fieldsAfterChapters, first);
    out.put('}');
    return ok;
}

bool fromJson(const nlohmann::json& in, BookModel& out) {
    return json_coding::readFields(in, out, bookModelFields);
}

}  // namespace vireloom
