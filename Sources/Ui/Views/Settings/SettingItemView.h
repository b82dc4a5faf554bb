#pragma once
#include <functional>

#include "Components/Others/RoundedView.h"
#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class ImageView;
class SymbolButton;

// A settings row built from a bundled list: an icon and a title over a button that reports every
// tap (not throttled) through buttonAction.
class SettingItemView : public RoundedView {
    Q_OBJECT
public:
    SymbolButton* button() const { return button_; }
    ImageView* iconImageView() const { return iconImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }

    std::function<void()> buttonAction;

    void setIconAndTitle(const QString& imageName, const QString& title);

protected:
    // iconSide: the icon's side in design points; iconRadius: its rounding (0 for none).
    SettingItemView(QWidget* parent, double iconSide, double iconRadius);
    void resizeEvent(QResizeEvent* event) override;
    DisposeBag disposeBag_;

private:
    SymbolButton* button_;
    ImageView* iconImageView_;
    QLabel* titleLabel_;
};

}  // namespace vireloom
