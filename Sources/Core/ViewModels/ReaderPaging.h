#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Models/ChapterModel.h"

namespace vireloom {

// The rules of the paged reader's page control and page headings, without widgets.
class ReaderPaging {
public:
    enum class NextStep { none, advance, askToSummarise };

    // "Page 2 of 8".
    static std::string pageText(std::int64_t index, std::size_t count);
    // Alpha of the back chevron: dimmed on the first page.
    static double backAlpha(std::int64_t index);
    // Alpha of the next chevron: dimmed on the last page and before a chapter not yet summarised.
    static double nextAlpha(std::int64_t index, const std::vector<ChapterModel>& chapters);
    // What the next chevron does on page `index`.
    static NextStep nextStep(std::int64_t index, const std::vector<ChapterModel>& chapters);
    // The page's heading line: "Intro" for an id containing "intro" (case-sensitive), else
    // "Chapter <number - 1>" (the intro is page 1).
    static std::string chapterHeading(const std::string& chapterId, std::int64_t number);
    static bool isIntro(const std::string& chapterId) { return chapterId.find("intro") != std::string::npos; }

    static constexpr double dimmedAlpha = 0.4;
};

}  // namespace vireloom
