#pragma once
#include <string>

class QWidget;

namespace vireloom {
class ErrorNotificationPopup;
class SetupSoundViewController;
class TimePopup;
}  // namespace vireloom

namespace vireloom::test {

class PopupHostScreen;
class TestEnvironment;

// The error card over `screen` with `details` as the server's words, opened and its See Details
// clicked, as a person opens them; `window` is the window the screen shows in.
ErrorNotificationPopup* openErrorDetails(PopupHostScreen& screen, QWidget* window, TestEnvironment& env,
                                         const std::string& details);

// Music's time picker: where the time row lies below a short window, the wheel is turned over the page
// until it shows, then the row is clicked. Null where the picker does not open.
TimePopup* openTimePicker(SetupSoundViewController& music, QWidget* window, TestEnvironment& env);

}  // namespace vireloom::test
