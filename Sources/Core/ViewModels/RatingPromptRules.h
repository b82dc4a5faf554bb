#pragma once
#include <optional>
#include <string>

#include "Models/RatingPopConfigModel.h"
#include "Models/RatingPopupRCModel.h"

namespace vireloom {

class UserDefaultService;

// The home and popup rules of the rating prompts over the stored rating state (the counting rule
// lives in the AI request service). Each reads the stored record when it runs and writes the
// whole record back with one field changed.
class RatingPromptRules {
public:
    // Home rule: while the remote home switch is on and Home has never asked, spends the one
    // request of this installation and answers true (the caller then asks 0.7 s later).
    static bool claimHomeReviewRequest(UserDefaultService& store, const RatingPopupRCModel& remote);
    // Popup rule: the popup may be scheduled only when allowed, not yet shown and the detail screen
    // was not opened from an overview page or the mini player. No remote switch is read.
    static bool mayScheduleRatingPopup(const RatingPopConfigModel& stored, bool isCover);
    // The popup counts as shown the moment it is put on screen.
    static void markRatingPopupShown(UserDefaultService& store);
    // "itms-apps://HOST/app/ID?action=write-review"; none without a host or an identifier.
    static std::optional<std::string> writeReviewLink(const std::string& storeHost, const std::string& appStoreId);
    // The same from configuration (VIRELOOM_STORE_HOST / "storeHost", VIRELOOM_APP_STORE_ID / "appStoreId").
    static std::optional<std::string> writeReviewLink();
};

}  // namespace vireloom
