#pragma once
#include <functional>

#include "Bases/BaseCollectionViewCell.h"

class QLabel;

namespace vireloom {

class ImageView;
class RoundedView;
class SymbolButton;

// A catalogue tile of the white-noise screen; a chosen sound's tile is dark with a remove button.
class NoiseCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit NoiseCell(QWidget* parent = nullptr);

    RoundedView* containerView() const { return containerView_; }
    ImageView* iconImageView() const { return iconImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    SymbolButton* iconRemoveButton() const { return iconRemoveButton_; }
    std::function<void()> removeAction;

    void setNoiseSelected(bool selected);
    bool isNoiseSelected() const { return noiseSelected_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    RoundedView* containerView_;
    ImageView* iconImageView_;
    QLabel* titleLabel_;
    SymbolButton* iconRemoveButton_;
    bool noiseSelected_ = false;
};

}  // namespace vireloom
