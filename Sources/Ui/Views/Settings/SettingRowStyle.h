#pragma once

class QLabel;
class QWidget;

namespace vireloom {

class RoundedView;
class SymbolButton;

// What every settings row shares: the cream-grey pill with a thin black border, 60 tall, a
// transparent button over all of it, and the title's face.
struct SettingRowStyle {
    static void applyRowLook(RoundedView* row);
    static SymbolButton* makeRowButton(QWidget* row);
    static void styleTitle(QLabel* title);
    // Leaves taps to the row's button.
    static void passTaps(QWidget* view);
};

}  // namespace vireloom
