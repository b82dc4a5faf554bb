#pragma once
#include <memory>

#include "Views/Summarize/Popups/LanguagePopupDelegate.h"
#include "Views/Summarize/Popups/OptionPopup.h"

namespace vireloom {

// Picks the summary language from the remote language list; the card stands above the language
// button and grows upwards from its bottom-trailing corner.
class LanguagePopup : public OptionPopup {
    Q_OBJECT
public:
    LanguagePopup();

    const std::string& idLanguage() const { return idLanguage_; }
    void setIdLanguage(const std::string& id) { idLanguage_ = id; }
    // Held weakly.
    void setDelegate(std::weak_ptr<LanguagePopupDelegate> delegate) { delegate_ = std::move(delegate); }
    CollectionView* languageCollectionView() const { return collectionView(); }

    void storeSelectedLanguage(int index) { storeSelected(index); }

protected:
    std::vector<Option> options() const override;
    const std::string& currentId() const override { return idLanguage_; }
    void writeChoice(OptionsSumModel& choice, const std::string& id) const override { choice.language = id; }
    SelectButton* openerButton() const override;

private:
    std::string idLanguage_;
    std::weak_ptr<LanguagePopupDelegate> delegate_;
};

}  // namespace vireloom
