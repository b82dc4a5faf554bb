/*
 * Gives OptionPopup the length picker's settings: an unscaled card hanging below the length
 * button, rows from the remote length list, and the opener's button reached through a weakly held
 * delegate.
 */
#include "LengthPopup.h"

#include "Framework/LayoutHelpers.h"
#include "Services/RemoteConfigManagerImpl.h"

namespace vireloom {

// The card is 220 × 170 unscaled, the same numbers width() and height() return, and its trailing
// edge sits on the button's.
LengthPopup::LengthPopup()
    : OptionPopup({.dimAlpha = 0.3,
                   .cardSize = {220, 170},
                   .cornerRadius = scaled(20),
                   .rowSize = {220, 50},
                   .trailingOffset = 0,
                   .anchor = OptionPopupStyle::Anchor::below}) {}

std::vector<OptionPopup::Option> LengthPopup::options() const {
    std::vector<Option> out;
    for (const auto& length : RemoteConfigManagerImpl::shared().lengthConfigPublisher.value())
        out.push_back({length.id, QString::fromStdString(length.title)});
    return out;
}

// Null once the opener is gone; storeSelected then stores the choice and closes without touching a
// button.
SelectButton* LengthPopup::openerButton() const {
    auto delegate = delegate_.lock();
    return delegate ? delegate->lengthSelectButton() : nullptr;
}

}  // namespace vireloom
