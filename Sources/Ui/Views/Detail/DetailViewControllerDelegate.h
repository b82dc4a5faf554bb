#pragma once
#include <vector>

#include "Models/ChapterModel.h"

namespace vireloom {

// The overview page that opened the detail screen: it takes the chapters back when the screen closes.
class DetailViewControllerDelegate {
public:
    virtual ~DetailViewControllerDelegate() = default;
    virtual void detailDidClose(const std::vector<ChapterModel>& chapters) = 0;
};

}  // namespace vireloom
