/*
 * Gives OptionPopup the tone picker's settings: a card hanging below the tone button whose height
 * depends on the screen, rows from the remote tone list, and the opener's button reached through a
 * weakly held delegate.
 */
#include "TonePopup.h"

#include "AppValues.h"
#include "Framework/LayoutHelpers.h"
#include "Services/RemoteConfigManagerImpl.h"

namespace vireloom {

// Goes through the private constructor so that one size feeds both the style and width()/height():
// a long screen gets 250 × 292, any other 250 × 230.
TonePopup::TonePopup() : TonePopup(250, AppValues::isLongScreen() ? 292 : 230) {}

// Rows are 250 wide, the card's width, so each row fills one line of the list.
TonePopup::TonePopup(double width, double height)
    : OptionPopup({.dimAlpha = 0.4,
                   .cardSize = {width, height},
                   .cornerRadius = 34,
                   .rowSize = {250, 50},
                   .trailingOffset = scaled(21),
                   .anchor = OptionPopupStyle::Anchor::below}),
      width_(width),
      height_(height) {}

// Read anew on each call; each row pairs the tone's id with its title.
std::vector<OptionPopup::Option> TonePopup::options() const {
    std::vector<Option> out;
    for (const auto& tone : RemoteConfigManagerImpl::shared().toneConfigPublisher.value())
        out.push_back({tone.id, QString::fromStdString(tone.title)});
    return out;
}

SelectButton* TonePopup::openerButton() const {
    auto delegate = delegate_.lock();
    return delegate ? delegate->toneSelectButton() : nullptr;
}

}  // namespace vireloom
