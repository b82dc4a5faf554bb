/*
 * Gives OptionPopup the language picker's settings: a scaled 220 × 300 card that stands above the
 * language button, rows built from the remote language list, and the opener's button reached
 * through a weakly held delegate.
 */
#include "LanguagePopup.h"

#include "Framework/LayoutHelpers.h"
#include "Services/RemoteConfigManagerImpl.h"

namespace vireloom {

LanguagePopup::LanguagePopup()
    : OptionPopup({.dimAlpha = 0.4,
                   .cardSize = {scaled(220), scaled(300)},
                   .cornerRadius = 34,
                   .rowSize = {scaled(220), 50},
                   .trailingOffset = scaled(21),
                   .anchor = OptionPopupStyle::Anchor::above}) {}

// Rebuilt from the publisher's current value on each call, so the rows follow the remote list;
// each row's id is the country's id and its text that country's language.
std::vector<OptionPopup::Option> LanguagePopup::options() const {
    std::vector<Option> out;
    for (const auto& country : RemoteConfigManagerImpl::shared().countryPublisher.value())
        out.push_back({country.id, QString::fromStdString(country.language)});
    return out;
}

SelectButton* LanguagePopup::openerButton() const {
    auto delegate = delegate_.lock();
    return delegate ? delegate->languageSelectButton() : nullptr;
}

}  // namespace vireloom
