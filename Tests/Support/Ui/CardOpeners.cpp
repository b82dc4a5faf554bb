/*
 * Opens two popups the way a person does, with clicks and wheel turns delivered at window
 * coordinates, and advances virtual time after each step so that the main scheduler's work runs
 * before the result is looked up.
 */
#include "CardOpeners.h"

#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Network/ChatTransport.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/ShownWindow.h"
#include "Support/Ui/TextPoints.h"
#include "Views/Audio/SelectTimeView.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Audio/TimePopup.h"

namespace vireloom::test {

ErrorNotificationPopup* openErrorDetails(PopupHostScreen& screen, QWidget* window, TestEnvironment& env,
                                         const std::string& details) {
    screen.bindErrorPopupActions();
    // The error is set before the popup is shown so the popup reads these details.
    lastApiError = ErrorModel{"504", details};
    screen.showErrorPopup();
    env.advance(1);
    ErrorNotificationPopup* popup = screen.errorPopup();
    AttributedLabel* message = popup->subtitleLabel();
    // The subtitle's character position is mapped from the label into the window, so the click
    // goes through normal hit-testing like a real one.
    clickAt(window, message->mapTo(window, pointOfCharacter(*message, 42).toPoint()));
    env.advance(1);
    return popup;
}

TimePopup* openTimePicker(SetupSoundViewController& music, QWidget* window, TestEnvironment& env) {
    QPushButton* button = music.selectTimeView()->selectButton();
    const auto where = [&] { return QRect(button->mapTo(window, QPoint(0, 0)), button->size()); };
    // Turns at most 20 notches, each one step down (-120), and stops as soon as the button's whole
    // rectangle lies inside the window.
    for (int notch = 0; notch < 20 && !window->rect().contains(where()); ++notch) {
        wheelAt(window, window->rect().center(), QPoint(0, -120));
        env.advance(0.1);
    }
    // If the button is still not fully visible after 20 notches, returns null without clicking.
    if (!window->rect().contains(where())) return nullptr;
    clickAt(window, where().center());
    env.advance(1);
    // The dynamic_cast gives null when nothing is presented or when the presented controller is
    // not a `TimePopup`.
    return dynamic_cast<TimePopup*>(music.presentedViewController());
}

}  // namespace vireloom::test
