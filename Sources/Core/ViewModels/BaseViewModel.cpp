/*
 * Implements the token steps that view models share. checkAccessToken makes sure a client id
 * exists and chooses by token age between sending at once and fetching. requestAccessToken asks
 * APIClient for a token, and handleTokenResponse stores it with the check's time and reports
 * whether it holds in the store. Each step locks the weak view model first and does nothing once
 * it is gone. Request durations are also sorted into speed buckets for analytics.
 */
#include "BaseViewModel.h"

#include "Network/APIClient.h"
#include "Network/ChatTransport.h"
#include "Platform/Console.h"
#include "Platform/Uuid.h"
#include "Rx/Clock.h"
#include "Services/AnalyticService.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

BaseViewModel::BaseViewModel() : userDefault(UserDefaultService::shared()) {}

void BaseViewModel::checkAccessToken(std::int64_t now, const std::weak_ptr<BaseViewModel>& viewModel, bool force,
                                     const std::function<void(std::int64_t)>& needToken,
                                     const std::function<void()>& tokenValid) {
    auto vm = viewModel.lock();
    if (!vm) return;
    AuthenConfigModel auth = vm->userDefault.authenConfig();
    // An empty client id means none was made yet; the new UUID string becomes the device id that
    // later token requests reuse.
    if (auth.clientId.empty()) {
        auth.clientId = makeUuidString();
        // Held for the session when the store cannot be written; a failure otherwise is told by the
        // store, and the token request then goes out without an id and fails as such.
        if (!vm->userDefault.setAuthenConfig(auth).holds())
            Console::log("The device id could not be kept; the token request goes out without one");
    }
    // Example: with createTime 1000, now 4500 gives an age of 3500, which is still valid; now 4501
    // gives 3501 and a fetch.
    const std::int64_t age = now - vm->userDefault.authenConfig().createTime;
    // force skips the age test, so a renewal always refetches, however fresh the token is.
    if (!force && age < 3501) {
        if (tokenValid) tokenValid();
    } else if (needToken) {
        needToken(now);
    }
}

void BaseViewModel::handleTokenResponse(const std::optional<std::string>& token, const std::optional<AppError>& error,
                                        const std::weak_ptr<BaseViewModel>& viewModel, std::int64_t createTime,
                                        const std::function<void(bool)>& continuation) {
    auto vm = viewModel.lock();
    if (!vm) return;
    // The failure goes to recordApiError and is logged with its code, and the continuation gets
    // false.
    if (error) {
        recordApiError(*error);
        AnalyticService::logEvent("api_error", {{"value", std::string("get_token")},
                                                {"description", error->localizedDescription()},
                                                {"type", static_cast<long long>(error->code)}});
        if (continuation) continuation(false);
        return;
    }
    // With neither a token nor an error, nothing is stored and the continuation is not called.
    if (!token) return;
    AnalyticService::logEvent("api_success", {{"value", std::string("get_token")}});
    AuthenConfigModel auth = vm->userDefault.authenConfig();
    auth.token = *token;
    // createTime is the now of the check that asked, not the time the reply arrived, so the age
    // counts from before the request.
    auth.createTime = createTime;
    // The chat requests read the token from the store: one that does not hold there (stored, or held for
    // the session) would send them without it, so the token counts as not got.
    const bool kept = vm->userDefault.setAuthenConfig(auth).holds();
    if (!kept) Console::log("The access token could not be kept");
    if (continuation) continuation(kept);
}

void BaseViewModel::requestAccessToken(std::int64_t now, const std::weak_ptr<BaseViewModel>& viewModel,
                                       std::function<void(bool)> continuation) {
    auto vm = viewModel.lock();
    if (!vm) return;
    AnalyticService::logEvent("api_request", {{"value", std::string("get_token")}});
    // The continuation is moved into the completion, and the view model is captured weakly so a
    // slow reply does not keep it alive.
    APIClient::fetchAccessToken(vm->userDefault.authenConfig().clientId,
                                [viewModel, now, continuation = std::move(continuation)](
                                    std::optional<std::string> token, std::optional<AppError> error) {
                                    handleTokenResponse(token, error, viewModel, now, continuation);
                                });
}

std::string BaseViewModel::apiTimeValue(double elapsed) {
    // Example: 4.5 s falls in neither range and is slow, and so does any negative elapsed time.
    if (elapsed >= 0 && elapsed <= 4) return "fast";
    if (elapsed >= 5 && elapsed <= 10) return "medium";
    return "slow";
}

void BaseViewModel::logApiTime(double start) {
    // The difference only means seconds when appClock() counts in the same seconds since 1970 as
    // start.
    AnalyticService::logEvent("api_time", {{"value", apiTimeValue(appClock().now() - start)}});
}

}  // namespace vireloom
