#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QString;

namespace vireloom {

class RoundedView;
class SymbolButton;
class ToggleModeView;

// The reader's bottom bar: the read/listen switch on the left, the display settings and the chapter
// list buttons on the right. It only reports; the detail screen decides.
class AdjustBottomView : public QWidget {
    Q_OBJECT
public:
    explicit AdjustBottomView(QWidget* parent = nullptr);

    SymbolButton* menuBtn() const { return menuBtn_; }
    SymbolButton* modeTextBtn() const { return modeTextBtn_; }
    ToggleModeView* toggleModeView() const { return toggleModeView_; }
    // The round outlined backgrounds of the two buttons.
    RoundedView* menuBackground() const { return menuFrame_; }
    RoundedView* modeTextBackground() const { return modeTextFrame_; }

    std::function<void(bool)> changeMode;
    std::function<void()> openMenuChapter;
    std::function<void()> openSetFontText;

    // Shows or hides the display settings button (hidden in listen mode).
    void setModeTextButtonVisible(bool visible);
    void applyReadingMode(const QString& mode);

private:
    RoundedView* menuFrame_;
    RoundedView* modeTextFrame_;
    SymbolButton* menuBtn_;
    SymbolButton* modeTextBtn_;
    ToggleModeView* toggleModeView_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
