/*
 * Applies the rating-prompt rules to the rating record kept in the user-default store. It also
 * builds the store's write-review link from configuration values that it checks first.
 */
#include "RatingPromptRules.h"

#include <algorithm>
#include <cctype>

#include "Io/Bundle.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

bool RatingPromptRules::claimHomeReviewRequest(UserDefaultService& store, const RatingPopupRCModel& remote) {
    // The remote switch is read first, so while it is off the stored record is neither read nor
    // changed.
    if (!remote.home.enable) return false;
    RatingPopConfigModel record = store.ratingConfig();
    if (!record.isFirstHome) return false;
    // Clearing the flag before answering true makes every later call answer false, even if the
    // remote switch stays on.
    record.isFirstHome = false;
    store.setRatingConfig(record);
    return true;
}

bool RatingPromptRules::mayScheduleRatingPopup(const RatingPopConfigModel& stored, bool isCover) {
    return !stored.didShow && stored.canShow && !isCover;
}

void RatingPromptRules::markRatingPopupShown(UserDefaultService& store) {
    RatingPopConfigModel record = store.ratingConfig();
    record.didShow = true;
    store.setRatingConfig(record);
}

std::optional<std::string> RatingPromptRules::writeReviewLink(const std::string& storeHost, const std::string& appStoreId) {
    // Configuration values go into a link: accept only plain host and identifier characters.
    auto plain = [](const std::string& s, const char* extra) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [extra](unsigned char c) {
            // Each character must be a letter, a digit or one of `extra`. The host also allows
            // dots and hyphens, and the identifier allows nothing more, so a slash, a space or a
            // query sign gives none.
            return std::isalnum(c) || std::string(extra).find(static_cast<char>(c)) != std::string::npos;
        });
    };
    if (!plain(storeHost, ".-") || !plain(appStoreId, "")) return std::nullopt;
    return "itms-apps://" + storeHost + "/app/" + appStoreId + "?action=write-review";
}

std::optional<std::string> RatingPromptRules::writeReviewLink() {
    const Bundle& bundle = Bundle::main();
    return writeReviewLink(bundle.setting("VIRELOOM_STORE_HOST", "storeHost"), bundle.setting("VIRELOOM_APP_STORE_ID", "appStoreId"));
}

}  // namespace vireloom
