#pragma once
#include <memory>

#include "Views/Summarize/Popups/OptionPopup.h"
#include "Views/Summarize/Popups/TonePopupDelegate.h"

namespace vireloom {

// Picks the summary tone from the remote tone list; the card hangs below the tone button.
class TonePopup : public OptionPopup {
    Q_OBJECT
public:
    TonePopup();

    const std::string& idTone() const { return idTone_; }
    void setIdTone(const std::string& id) { idTone_ = id; }
    // Held weakly.
    void setDelegate(std::weak_ptr<TonePopupDelegate> delegate) { delegate_ = std::move(delegate); }
    CollectionView* toneCollectionView() const { return collectionView(); }
    // The card size, fixed at creation: taller on a long screen.
    double width() const { return width_; }
    double height() const { return height_; }

    void storeSelectedTone(int index) { storeSelected(index); }

protected:
    std::vector<Option> options() const override;
    const std::string& currentId() const override { return idTone_; }
    void writeChoice(OptionsSumModel& choice, const std::string& id) const override { choice.tone = id; }
    SelectButton* openerButton() const override;

private:
    TonePopup(double width, double height);
    std::string idTone_;
    std::weak_ptr<TonePopupDelegate> delegate_;
    double width_;
    double height_;
};

}  // namespace vireloom
