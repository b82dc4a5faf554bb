#pragma once

namespace vireloom {

class SelectButton;

// Adopted by the screen that opens a TonePopup: the picker reaches it only to show the picked
// tone on the opener's button.
class TonePopupDelegate {
public:
    virtual ~TonePopupDelegate() = default;
    // The button that shows the chosen tone.
    virtual SelectButton* toneSelectButton() = 0;
};

}  // namespace vireloom
