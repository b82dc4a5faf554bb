#pragma once

namespace vireloom {

class SelectButton;

// Adopted by the screen that opens a LanguagePopup: the picker reaches it only to show the picked
// language on the opener's button.
class LanguagePopupDelegate {
public:
    virtual ~LanguagePopupDelegate() = default;
    // The button that shows the chosen language.
    virtual SelectButton* languageSelectButton() = 0;
};

}  // namespace vireloom
