#pragma once
#include <QString>
#include <array>

namespace vireloom {

// What a notification popup is shown for; each case's text value is its own name.
enum class NotificationPopupType { deleteBook, apiError, cancelSum, cancelSearch, cancelAudio, timeRequired, soundRequired };

inline constexpr std::array<NotificationPopupType, 7> allNotificationPopupTypes = {
    NotificationPopupType::deleteBook,   NotificationPopupType::apiError,     NotificationPopupType::cancelSum,
    NotificationPopupType::cancelSearch, NotificationPopupType::cancelAudio,  NotificationPopupType::timeRequired,
    NotificationPopupType::soundRequired};

// "delete", "apiError", ...
QString rawValue(NotificationPopupType type);
QString popupTitle(NotificationPopupType type);
QString popupMessage(NotificationPopupType type);
// Whether the type shows the single centred button in place of Cancel and accept.
bool isSingleButton(NotificationPopupType type);
// The accept button's label for the type ("OK" unless the type renames it).
QString acceptLabel(NotificationPopupType type);

// The type the last configured popup anywhere in the app shows; `deleteBook` before any.
NotificationPopupType currentPopupType();
void setCurrentPopupType(NotificationPopupType type);

}  // namespace vireloom
