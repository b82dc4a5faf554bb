/*
 * Computes the paged reader's page label, chevron alphas, next-chevron action and chapter headings
 * from a 0-based page index and the chapter list.
 */
#include "ReaderPaging.h"

namespace vireloom {

std::string ReaderPaging::pageText(std::int64_t index, std::size_t count) {
    return "Page " + std::to_string(index + 1) + " of " + std::to_string(count);
}

double ReaderPaging::backAlpha(std::int64_t index) { return index == 0 ? dimmedAlpha : 1.0; }

double ReaderPaging::nextAlpha(std::int64_t index, const std::vector<ChapterModel>& chapters) {
    return nextStep(index, chapters) == NextStep::advance ? 1.0 : dimmedAlpha;
}

ReaderPaging::NextStep ReaderPaging::nextStep(std::int64_t index, const std::vector<ChapterModel>& chapters) {
    const auto next = index + 1;
    // With 3 chapters, index 1 looks at chapters[2] and index 2 has no next page. Index -1 still
    // looks at chapters[0].
    if (index < -1 || next >= static_cast<std::int64_t>(chapters.size())) return NextStep::none;
    return chapters[static_cast<std::size_t>(next)].isDoneSummarise ? NextStep::advance : NextStep::askToSummarise;
}

std::string ReaderPaging::chapterHeading(const std::string& chapterId, std::int64_t number) {
    // A number of 3 gives "Chapter 2".
    return isIntro(chapterId) ? std::string("Intro") : "Chapter " + std::to_string(number - 1);
}

}  // namespace vireloom
