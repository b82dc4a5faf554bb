/*
 * Gives each popup type its raw value, title, message, button shape and accept label. It also
 * holds the app-wide current type in one file-scope variable, which starts as `deleteBook`.
 */
#include "NotificationPopupType.h"

namespace vireloom {

namespace {
NotificationPopupType gCurrentPopupType = NotificationPopupType::deleteBook;
}  // namespace

// Most raw values repeat the case name, but `deleteBook` maps to "delete".
QString rawValue(NotificationPopupType type) {
    switch (type) {
        case NotificationPopupType::deleteBook: return "delete";
        case NotificationPopupType::apiError: return "apiError";
        case NotificationPopupType::cancelSum: return "cancelSum";
        case NotificationPopupType::cancelSearch: return "cancelSearch";
        case NotificationPopupType::cancelAudio: return "cancelAudio";
        case NotificationPopupType::timeRequired: return "timeRequired";
        case NotificationPopupType::soundRequired: return "soundRequired";
    }
    // This is reached only for a value outside the listed enumerators, which gets an empty string.
    return {};
}

// Only three types have titles of their own; every other type is titled "Notification".
QString popupTitle(NotificationPopupType type) {
    switch (type) {
        case NotificationPopupType::deleteBook: return "Confirm Delete";
        case NotificationPopupType::timeRequired: return "Time Required";
        case NotificationPopupType::soundRequired: return "Sound Required";
        default: return "Notification";
    }
}

// The `\n` inside some messages is the line break that `NotificationPopup::fitMessage` keeps
// whole, shrinking the font if a line is too wide.
QString popupMessage(NotificationPopupType type) {
    switch (type) {
        case NotificationPopupType::deleteBook:
            return QString::fromUtf8("This action can\u2019t be undone, do you still want to delete this book?");
        case NotificationPopupType::apiError: return "Something went wrong.\nPlease try again!";
        case NotificationPopupType::cancelSum: return "Your book is summarizing, do you want to cancel it?";
        case NotificationPopupType::cancelSearch: return "Your book is being searching, do you want\nto cancel it?";
        case NotificationPopupType::cancelAudio: return "Your audio is being processed. Do you want to cancel?";
        case NotificationPopupType::timeRequired: return "Please choose a duration to start\nyour session.";
        case NotificationPopupType::soundRequired: return "Please select a white noise sound\nto continue.";
    }
    return {};
}

// Only `apiError` shows the single OK button; every other type gets Cancel and accept.
bool isSingleButton(NotificationPopupType type) { return type == NotificationPopupType::apiError; }

QString acceptLabel(NotificationPopupType type) {
    switch (type) {
        case NotificationPopupType::timeRequired: return "Set time";
        case NotificationPopupType::soundRequired: return "Choose sound";
        default: return "OK";
    }
}

// `NotificationPopup::configureForType` writes this value, while `configure` never does.
NotificationPopupType currentPopupType() { return gCurrentPopupType; }
void setCurrentPopupType(NotificationPopupType type) { gCurrentPopupType = type; }

}  // namespace vireloom
