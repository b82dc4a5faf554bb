#pragma once
#include <cstdint>

namespace vireloom {

// The screen told which row of the chapter list was tapped.
class SelectChapterDelegate {
public:
    virtual ~SelectChapterDelegate() = default;
    virtual void selectChapter(std::int64_t index) = 0;
};

}  // namespace vireloom
