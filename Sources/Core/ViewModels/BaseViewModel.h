#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/AppError.h"
#include "RxObject.h"

namespace vireloom {

class UserDefaultService;

// Base of every view model: the shared settings store, and the access-token check and API timing
// that screens run around their backend requests. View models live in shared pointers; the
// operations hold them weakly and skip their work when the view model is gone. Main queue only.
class BaseViewModel : public RxObject {
public:
    BaseViewModel();

    UserDefaultService& userDefault;

    // Makes the device id on first use, then calls `tokenValid` when the stored token is at most
    // 3500 s old (a token from the future included) and `force` is false, else `needToken(now)`.
    static void checkAccessToken(std::int64_t now, const std::weak_ptr<BaseViewModel>& viewModel, bool force,
                                 const std::function<void(std::int64_t now)>& needToken,
                                 const std::function<void()>& tokenValid);

    // The completion of APIClient::fetchAccessToken: stores the token with `createTime` (the check's
    // now) and continues with true, or records the failure and continues with false.
    static void handleTokenResponse(const std::optional<std::string>& token, const std::optional<AppError>& error,
                                    const std::weak_ptr<BaseViewModel>& viewModel, std::int64_t createTime,
                                    const std::function<void(bool)>& continuation);

    // The usual token-request step (what screens pass as needToken): logs "api_request" get_token,
    // fetches a token for the stored client id and hands the reply to handleTokenResponse.
    static void requestAccessToken(std::int64_t now, const std::weak_ptr<BaseViewModel>& viewModel,
                                   std::function<void(bool)> continuation);

    // Logs "api_time" for the work begun at `start` (seconds since 1970).
    static void logApiTime(double start);
    // "fast" for 0...4 s, "medium" for 5...10 s, "slow" otherwise (4 to 5 s included).
    static std::string apiTimeValue(double elapsed);
};

}  // namespace vireloom
