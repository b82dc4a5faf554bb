#pragma once
#include <functional>
#include <memory>

#include "Network/CredentialsError.h"
#include "Platform/AppError.h"

namespace vireloom {

class BaseViewModel;

// The access-token policy of one backend request: send it with the stored token while that is
// fresh, else fetch a new token first; when the backend refuses the token (kCredentialsError), renew
// it once and send the request once more. Each request has its own, so a
// renewal repeats exactly the request that was refused. Main queue only; callbacks hold the
// policy weakly.
class AccessTokenRenewal : public std::enable_shared_from_this<AccessTokenRenewal> {
public:
    static constexpr const char* credentialsError = kCredentialsError;
    static bool refusesToken(const AppError& error);

    // `send` sends the request; `tokenFailed` runs when no token could be fetched (the failure is
    // recorded in lastApiError and logged by then).
    static std::shared_ptr<AccessTokenRenewal> make(std::weak_ptr<BaseViewModel> viewModel, std::function<void()> send,
                                                    std::function<void()> tokenFailed);
    // The same for a flow's own two steps, called while the flow lives.
    template <class Flow>
    static std::shared_ptr<AccessTokenRenewal> make(std::weak_ptr<BaseViewModel> viewModel, std::weak_ptr<Flow> flow,
                                                    void (Flow::*send)(), void (Flow::*tokenFailed)()) {
        return make(
            std::move(viewModel),
            [flow, send] {
                if (auto self = flow.lock()) (self.get()->*send)();
            },
            [flow, tokenFailed] {
                if (auto self = flow.lock()) (self.get()->*tokenFailed)();
            });
    }

    // Checks the stored token (fetching a new one when it is old), then sends.
    void start();
    // For a failure of the sent request: a first refusal of the token renews it and sends again
    // (true); anything else ends the request's renewal and is the caller's to report (false).
    bool renewAfter(const AppError& error);
    // The request ended (went through, or was given up): a later refusal may renew again.
    void finished() { renewing_ = false; }
    bool isRenewing() const { return renewing_; }

    AccessTokenRenewal(std::weak_ptr<BaseViewModel> viewModel, std::function<void()> send,
                       std::function<void()> tokenFailed);

private:
    void checkToken();
    void tokenFetched(bool ok);

    std::weak_ptr<BaseViewModel> viewModel_;
    std::function<void()> send_;
    std::function<void()> tokenFailed_;
    bool renewing_ = false;
};

}  // namespace vireloom
