/*
 * Declares the row widget. The screen binds changeIconButton() to its action, and the other
 * accessors give access to the row's parts.
 */
#pragma once
#include "Components/Others/RoundedView.h"

class QLabel;

namespace vireloom {

class ImageView;
class SymbolButton;

// The settings row "Change app icon"; the screen binds its button.
class AppView : public RoundedView {
    Q_OBJECT
public:
    explicit AppView(QWidget* parent = nullptr);

    SymbolButton* changeIconButton() const { return changeIconButton_; }
    ImageView* iconStar() const { return iconStar_; }
    QLabel* changeIconLabel() const { return changeIconLabel_; }
    ImageView* arrowImage() const { return arrowImage_; }

private:
    void setupAppViewStyle();
    void layoutAppView();

    SymbolButton* changeIconButton_;
    ImageView* iconStar_;
    QLabel* changeIconLabel_;
    ImageView* arrowImage_;
};

}  // namespace vireloom
