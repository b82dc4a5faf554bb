#include "BaseViewModel.h"

#include "Network/APIClient.h"
#include "Network/ChatTransport.h"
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
    if (auth.clientId.empty()) {
        auth.clientId = makeUuidString();
        vm->userDefault.setAuthenConfig(auth);
    }
    const std::int64_t age = now - vm->userDefault.authenConfig().createTime;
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
    if (error) {
        recordApiError(*error);
        AnalyticService::logEvent("api_error", {{"value", std::string("get_token")},
                                                {"description", error->localizedDescription()},
                                                {"type", static_cast<long long>(error->code)}});
        if (continuation) continuation(false);
        return;
    }
    if (!token) return;
    AnalyticService::logEvent("api_success", {{"value", std::string("get_token")}});
    AuthenConfigModel auth = vm->userDefault.authenConfig();
    auth.token = *token;
    auth.createTime = createTime;
    vm->userDefault.setAuthenConfig(auth);
    if (continuation) continuation(true);
}

void BaseViewModel::requestAccessToken(std::int64_t now, const std::weak_ptr<BaseViewModel>& viewModel,
                                       std::function<void(bool)> continuation) {
    auto vm = viewModel.lock();
    if (!vm) return;
    AnalyticService::logEvent("api_request", {{"value", std::string("get_token")}});
    APIClient::fetchAccessToken(vm->userDefault.authenConfig().clientId,
                                [viewModel, now, continuation = std::move(continuation)](
                                    std::optional<std::string> token, std::optional<AppError> error) {
                                    handleTokenResponse(token, error, viewModel, now, continuation);
                                });
}

std::string BaseViewModel::apiTimeValue(double elapsed) {
    if (elapsed >= 0 && elapsed <= 4) return "fast";
    if (elapsed >= 5 && elapsed <= 10) return "medium";
    return "slow";
}

void BaseViewModel::logApiTime(double start) {
    AnalyticService::logEvent("api_time", {{"value", apiTimeValue(appClock().now() - start)}});
}

}  // namespace vireloom
