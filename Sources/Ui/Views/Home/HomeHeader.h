#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

namespace vireloom {

class ImageView;
class SymbolButton;

// The fixed bar above the home room: the app's name (a tap opens the how-to guide, the info icon
// hints at it), then search and settings at the right. It only reports taps; Home decides.
class HomeHeader : public QWidget {
    Q_OBJECT
public:
    explicit HomeHeader(QWidget* parent = nullptr);

    ImageView* nameAppImageView() const { return nameAppImageView_; }
    SymbolButton* moreButton() const { return moreButton_; }
    ImageView* guideImage() const { return guideImage_; }
    SymbolButton* guideButton() const { return guideButton_; }
    SymbolButton* settingButton() const { return settingButton_; }

    // Above the 55-high row, the room the info icon reaches into (its top 12 of 30).
    static constexpr int infoRoom = 12;

    std::function<void()> onOpenExploreAction;
    std::function<void()> onOpenSettingAction;
    std::function<void()> onOpenGuideAction;

private:
    void setupHeaderViews();
    void layoutHeaderViews();
    void bindHeaderTaps();

    ImageView* nameAppImageView_;
    SymbolButton* moreButton_;
    ImageView* guideImage_;
    SymbolButton* guideButton_;
    SymbolButton* settingButton_;
    QWidget* row_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
