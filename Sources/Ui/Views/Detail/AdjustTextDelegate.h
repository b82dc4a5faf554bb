#pragma once

namespace vireloom {

// The screen whose reader follows the display settings' size and font style.
class AdjustTextDelegate {
public:
    virtual ~AdjustTextDelegate() = default;
    virtual void adjustText(int textSize, int fontStyle) = 0;
};

}  // namespace vireloom
