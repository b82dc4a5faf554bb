/*
 * Runs one request's token policy. start checks the stored token's age and either sends at once or
 * fetches a token and sends once it arrives. renewAfter turns a first refusal into one forced
 * refetch and resend, and renewing_ keeps a second refusal from looping. Every callback holds this
 * object weakly, so nothing runs once its owner drops it.
 */
#include "AccessTokenRenewal.h"

#include "BaseViewModel.h"
#include "Network/TimeService.h"

namespace vireloom {

bool AccessTokenRenewal::refusesToken(const AppError& error) { return error.localizedDescription() == credentialsError; }

std::shared_ptr<AccessTokenRenewal> AccessTokenRenewal::make(std::weak_ptr<BaseViewModel> viewModel,
                                                             std::function<void()> send,
                                                             std::function<void()> tokenFailed) {
    return std::make_shared<AccessTokenRenewal>(std::move(viewModel), std::move(send), std::move(tokenFailed));
}

AccessTokenRenewal::AccessTokenRenewal(std::weak_ptr<BaseViewModel> viewModel, std::function<void()> send,
                                       std::function<void()> tokenFailed)
    : viewModel_(std::move(viewModel)), send_(std::move(send)), tokenFailed_(std::move(tokenFailed)) {}

void AccessTokenRenewal::start() { checkToken(); }

bool AccessTokenRenewal::renewAfter(const AppError& error) {
    // Any other error, or a refusal during a renewal, clears the flag so a later send may renew
    // again.
    if (!refusesToken(error) || renewing_) {
        renewing_ = false;
        return false;
    }
    // Set before checkToken because it is passed as force, so the token is refetched even when its
    // age still looks fresh.
    renewing_ = true;
    checkToken();
    return true;
}

void AccessTokenRenewal::checkToken() {
    // Needs ownership by a shared_ptr, as make gives; otherwise the weak pointer is empty and
    // neither callback does anything.
    std::weak_ptr<AccessTokenRenewal> weak = weak_from_this();
    BaseViewModel::checkAccessToken(
        TimeService::shared().now(), viewModel_, renewing_,
        [weak](std::int64_t now) {
            auto self = weak.lock();
            if (!self) return;
            BaseViewModel::requestAccessToken(now, self->viewModel_, [weak](bool ok) {
                if (auto self = weak.lock()) self->tokenFetched(ok);
            });
        },
        [weak] {
            if (auto self = weak.lock(); self && self->send_) self->send_();
        });
}

void AccessTokenRenewal::tokenFetched(bool ok) {
    if (ok) {
        if (send_) send_();
        return;
    }
    // A failed fetch ends the renewal, so a later refusal may renew again.
    renewing_ = false;
    if (tokenFailed_) tokenFailed_();
}

}  // namespace vireloom
