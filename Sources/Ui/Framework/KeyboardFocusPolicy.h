#pragma once
#include <QObject>

namespace vireloom {

// Our buttons draw no focus mark, so a keyboard user could not see which one Space or Enter would
// press: buttons take no keyboard focus (and a click leaves none behind). A button that draws its
// focus opts in by setting the `showsKeyboardFocus` property to true. Text fields keep theirs.
class KeyboardFocusPolicy : public QObject {
    Q_OBJECT
public:
    // Once per application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace vireloom
