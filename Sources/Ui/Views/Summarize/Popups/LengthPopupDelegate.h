#pragma once

namespace vireloom {

class SelectButton;

// Adopted by the screen that opens a LengthPopup: the picker reaches it only to show the picked
// length on the opener's button.
class LengthPopupDelegate {
public:
    virtual ~LengthPopupDelegate() = default;
    // The button that shows the chosen length.
    virtual SelectButton* lengthSelectButton() = 0;
};

}  // namespace vireloom
