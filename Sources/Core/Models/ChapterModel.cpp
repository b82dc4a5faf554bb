#include "ChapterModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const ChapterModel& value) {
    json_coding::ObjectWriter(out)
        .field("id", value.id)
        .field("title", value.title)
        .field("content", value.content)
        .field("ideas", value.ideas)
        .field("is_done_summarise", value.isDoneSummarise)
        .optional("chapter_audio", value.chapterAudio);
}

bool fromJson(const nlohmann::json& in, ChapterModel& out) {
    ChapterModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("id", decoded.id)
                  .required("title", decoded.title)
                  .required("content", decoded.content)
                  .required("ideas", decoded.ideas)
                  .required("is_done_summarise", decoded.isDoneSummarise)
                  .optional("chapter_audio", decoded.chapterAudio)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
