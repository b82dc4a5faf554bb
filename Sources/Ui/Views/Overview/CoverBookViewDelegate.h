#pragma once
#include <QString>

namespace vireloom {

// The overview page that opened the cover picker.
class CoverBookViewDelegate {
public:
    virtual ~CoverBookViewDelegate() = default;
    virtual void didSelectCover(const QString& imageName) = 0;
};

}  // namespace vireloom
