#pragma once
#include <memory>

#include "Views/Summarize/Popups/LengthPopupDelegate.h"
#include "Views/Summarize/Popups/OptionPopup.h"

namespace vireloom {

// Picks the summary length from the remote length list; the card hangs below the length button,
// its trailing edge on the button's.
class LengthPopup : public OptionPopup {
    Q_OBJECT
public:
    LengthPopup();

    const std::string& idLength() const { return idLength_; }
    void setIdLength(const std::string& id) { idLength_ = id; }
    // Held weakly.
    void setDelegate(std::weak_ptr<LengthPopupDelegate> delegate) { delegate_ = std::move(delegate); }
    CollectionView* lengthCollectionView() const { return collectionView(); }
    double width() const { return 220; }
    double height() const { return 170; }

    void storeSelectedLength(int index) { storeSelected(index); }

protected:
    std::vector<Option> options() const override;
    const std::string& currentId() const override { return idLength_; }
    void writeChoice(OptionsSumModel& choice, const std::string& id) const override { choice.sumLength = id; }
    SelectButton* openerButton() const override;

private:
    std::string idLength_;
    std::weak_ptr<LengthPopupDelegate> delegate_;
};

}  // namespace vireloom
