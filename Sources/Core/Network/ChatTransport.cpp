#include "ChatTransport.h"

#include <nlohmann/json.hpp>

#include "Io/HttpClient.h"
#include "Io/HttpError.h"
#include "Io/JsonText.h"
#include "Models/MainResponseModel.h"
#include "Platform/AppConfig.h"
#include "Platform/Console.h"
#include "Platform/TextBounds.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

HttpTask currentChatRequest;
std::optional<ErrorModel> lastApiError;
bool requestCancelledByUser = false;

namespace {

double timeoutSeconds = 60;
// Raised by a cancel for the attempt that was current then, and for no other; main queue only.
std::shared_ptr<bool> currentAttemptCancelled;
// The current attempt's failure while its request is still being made (nothing sent yet): a cancel
// then ends it at once, and it is never sent. Main queue only.
std::function<void(const AppError&)> preparedAttemptFail;

// A server's own words are carried on only as far as a popup shows them.
AppError chatError(int code, std::string_view text) { return AppError{"", code, boundedText(text, kShownTextLimit)}; }

// Completes a call that never reached the wire, on the main queue but never inside the send step.
void failLater(const ChatCall& call, AppError error) {
    sharedSchedulers().main->schedule([fail = call.fail, error = std::move(error)] { fail(error); });
}

std::string printedOutcome(const HttpResponse& r) {
    if (r.error)
        return "failure(" + r.error->domain + " " + std::to_string(r.error->code) + ": " +
               boundedText(r.error->description, kLoggedTextLimit) + ")";
    return "success(" + boundedText(r.body, kLoggedTextLimit) + ")";
}

// The request of one attempt, or why it cannot be made.
struct PreparedRequest {
    std::optional<HttpRequest> request;
    std::optional<AppError> error;
};

// Encodes the body and logs it. Off the main thread: the messages may hold every page of results so far.
PreparedRequest prepareRequest(ChatCall& call, const std::string& model, const AuthenConfigModel& auth,
                               const std::string& url, const std::optional<AppError>& noBackend) {
    MainRequestModel record{model, FormatType{"json_object"}, std::move(call.messages)};
    auto body = encodeJsonText(record);
    call.messages = std::move(record.messages);
    if (!body) return {std::nullopt, chatError(-1, "Invalid request")};
    // The token travels only over https, or plain http to this machine.
    if (noBackend) return {std::nullopt, *noBackend};
    if (!HttpClient::isAllowedUrl(url)) return {std::nullopt, chatError(-1, "Invalid URL")};

    HttpRequest request = HttpRequest::post(url, std::move(*body));
    request.timeout = timeoutSeconds;
    request.maxBodyBytes = kChatReplyLimit;
    request.header("Content-Type", "application/json")
        .header("Authorization", "Bearer " + auth.token)
        .header("X-Device-Id", auth.clientId);
    Console::log("LOG API: ===> MODEL CALL API: " + request.body + " ========= END POINT: " + url);
    return {std::move(request), std::nullopt};
}

// Main queue, once the request is made: sends it, unless it was cancelled meanwhile.
void dispatch(std::shared_ptr<const ChatCall> call, PreparedRequest prepared, const std::shared_ptr<bool>& cancelled) {
    // A cancel while it was made has ended it already.
    if (*cancelled) return;
    const bool current = currentAttemptCancelled == cancelled;
    if (current) preparedAttemptFail = nullptr;
    if (call->cancelToken && call->cancelToken->isCancelled()) return call->fail(HttpError::cancelled());
    if (prepared.error) return call->fail(*prepared.error);

    // The reply is delivered on main and never inside send(), so the handle is in place by then. It is
    // weak: the request holds this completion, and while the request is still the current one,
    // currentChatRequest holds it. A failure of the transfer (a cancellation among them) has nothing to
    // read and is handled at once; a body of any status (up to the reply limit) is read off the main
    // thread first.
    auto handle = std::make_shared<HttpTask::Weak>();
    HttpTask task = HttpClient::shared().send(
        std::move(*prepared.request), sharedSchedulers().main, [call, handle, cancelled](HttpResponse&& response) {
            if (response.failed() && !response.hasBody())
                return handleChatReply(*call, handle->lock(), readChatReply(*call, response));
            // Held until handled when it is the current request, so a cancel meanwhile is seen.
            const HttpTask own = handle->lock();
            HttpTask current = !own.empty() && currentChatRequest == own ? own : HttpTask();
            // The body is taken over, never copied here, and let go as soon as it is read, before the reply
            // goes back to main.
            auto held = std::make_shared<const HttpResponse>(std::move(response));
            // Everything shared moves on to main with the reply: the background thread lets go of nothing
            // whose last release could run a completion's destructor there.
            sharedSchedulers().background->schedule([call, handle, held = std::move(held), current = std::move(current),
                                                     cancelled]() mutable {
                ChatReply reply = readChatReply(*call, *held);
                held.reset();
                sharedSchedulers().main->schedule([call = std::move(call), handle = std::move(handle),
                                                   reply = std::move(reply), current = std::move(current),
                                                   cancelled = std::move(cancelled)] {
                    // Cancelled by the user while its body was read: it ends as a cancelled request does.
                    if (*cancelled) return call->fail(HttpError::cancelled());
                    handleChatReply(*call, current.empty() ? handle->lock() : current, reply);
                });
            });
        });
    *handle = HttpTask::Weak(task);
    // A later attempt begun while this one was made holds the slot now.
    if (current) currentChatRequest = task;
    if (call->cancelToken) call->cancelToken->attach(task);
}

// Main queue: the attempt becomes the current one, so a cancel from now on ends it, and its request is
// made on the userInteractive queue (not behind replies read on the background one), then sent from main.
void sendNow(ChatCall call, bool firstAttempt) {
    if (call.cancelToken && call.cancelToken->isCancelled()) return failLater(call, HttpError::cancelled());
    if (firstAttempt) requestCancelledByUser = false;
    const ModelConfigModel models = RemoteConfigManagerImpl::shared().modelConfigValue();
    std::string model = call.isSearch ? models.search : models.main;
    AuthenConfigModel auth = UserDefaultService::shared().authenConfig();
    auto [url, noBackend] = AppConfig::backendEndpoint("/api/v1/chat");

    auto cancelled = std::make_shared<bool>(false);
    currentChatRequest = HttpTask();
    currentAttemptCancelled = cancelled;
    preparedAttemptFail = call.fail;
    sharedSchedulers().userInteractive->schedule([call = std::move(call), model = std::move(model), auth = std::move(auth),
                                             url = std::move(url), noBackend = std::move(noBackend),
                                             cancelled = std::move(cancelled)]() mutable {
        PreparedRequest prepared = prepareRequest(call, model, auth, url, noBackend);
        // Everything shared moves on to main, as with a reply.
        sharedSchedulers().main->schedule([call = std::make_shared<const ChatCall>(std::move(call)),
                                           prepared = std::move(prepared), cancelled = std::move(cancelled)]() mutable {
            dispatch(std::move(call), std::move(prepared), cancelled);
        });
    });
}

}  // namespace

void recordApiError(const AppError& error) { lastApiError = makeErrorModel(error.code, error.localizedDescription()); }

void sendChatCall(ChatCall call, bool firstAttempt) {
    // Always queued behind what main already holds: a cancellation queued there is delivered (and
    // seen with the flag still raised) before a new request lowers it.
    sharedSchedulers().main->schedule(
        [call = std::move(call), firstAttempt]() mutable { sendNow(std::move(call), firstAttempt); });
}

ChatReply readChatReply(const ChatCall& call, const HttpResponse& response) {
    ChatReply reply;
    reply.outcome = printedOutcome(response);
    reply.status = response.status;
    reply.error = response.error;
    std::optional<MainResponseModel> envelope;
    if (!response.failed()) envelope = decodeJsonText<MainResponseModel>(response.body);
    if (envelope) {
        reply.envelope = true;
        if (envelope->choices.empty()) return reply;
        const std::string& content = envelope->choices.front().message.content;
        reply.loggedContent = boundedText(content, kLoggedTextLimit);
        reply.complete = call.decode(content);
        return reply;
    }
    reply.hasBody = response.hasBody();
    if (reply.hasBody) {
        auto json = JsonText::parse(response.body);
        if (json.is_object()) {
            auto detail = json.find("detail");
            if (detail != json.end() && detail->is_string()) reply.detail = std::move(detail->get_ref<std::string&>());
        }
    }
    return reply;
}

void handleChatReply(const ChatCall& call, const HttpTask& task, const ChatReply& reply) {
    Console::log("LOG API: ===> data response " + reply.outcome);
    Console::log("LOG API: ===> STATUS CODE: " + (reply.status ? std::to_string(reply.status) : std::string("nil")));

    // Only this request's own reply empties the slot; a later request stays cancellable.
    if (currentChatRequest == task) currentChatRequest = HttpTask();
    // A request cancelled by its owner delivers its cancellation, even when its reply was already on its way.
    if (call.cancelToken && call.cancelToken->isCancelled()) return call.fail(HttpError::cancelled());

    if (reply.envelope) {
        if (!reply.loggedContent) {
            Console::log("===> API - 3");
            return call.fail(chatError(-1, "Response is not in the correct format"));
        }
        Console::log("===> API - CONTENT REPSONE: " + *reply.loggedContent);
        if (!reply.complete) return call.fail(chatError(-1, "Response format may be invalid"));
        Console::log("===> API - 1");
        return reply.complete();
    }

    if (reply.error && HttpError::is(*reply.error, HttpError::kTimedOut) && call.retriesLeft > 0) {
        Console::log("Timeout. Retrying...");
        ChatCall again = call;
        again.retriesLeft = call.retriesLeft - 1;
        return sendNow(std::move(again), false);
    }
    if (reply.hasBody) {
        if (reply.detail) {
            Console::log("Raw JSON Response: " + boundedText(*reply.detail, kLoggedTextLimit));
            return call.fail(chatError(reply.status ? reply.status : 401, *reply.detail));
        }
        return call.fail(chatError(-1, "Something went wrong. Please try again!"));
    }
    Console::log("No data to display");
    // A reply with neither body nor failure (an empty 2xx) fails as a body that does not decode.
    call.fail(reply.error.value_or(HttpError::cannotDecode()));
}

void cancelCurrentChatRequest() {
    HttpTask task = currentChatRequest;
    currentChatRequest = HttpTask();
    if (currentAttemptCancelled) *currentAttemptCancelled = true;
    currentAttemptCancelled.reset();
    auto fail = std::move(preparedAttemptFail);
    preparedAttemptFail = nullptr;
    requestCancelledByUser = true;
    task.cancel();
    if (fail) fail(HttpError::cancelled());
}

double chatRequestTimeout() { return timeoutSeconds; }

void setChatRequestTimeoutForTesting(double seconds) { timeoutSeconds = seconds > 0 ? seconds : 60; }

void forgetCurrentAttemptForTesting() {
    currentAttemptCancelled.reset();
    preparedAttemptFail = nullptr;
}

}  // namespace vireloom
