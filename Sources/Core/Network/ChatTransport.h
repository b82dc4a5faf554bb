#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Io/HttpResponse.h"
#include "Io/HttpTask.h"
#include "Models/ErrorModel.h"
#include "Models/JsonCoding.h"
#include "Models/MainRequestModel.h"
#include "Network/ChatCancelToken.h"
#include "Platform/AppError.h"

namespace vireloom {

// App-wide chat state. Touched only on the main queue.
// The chat request sent last and not yet answered (an empty handle: none).
extern HttpTask currentChatRequest;
// The last API failure a screen recorded; what the error popup shows.
extern std::optional<ErrorModel> lastApiError;
// The user cancelled a running AI request; its error is not to be shown.
extern bool requestCancelledByUser;

// Records `error` in lastApiError: its code as decimal text and its localized description.
void recordApiError(const AppError& error);

// Either the expected reply record (and no error) or an error (and no record).
template <class T>
using ChatCompletion = std::function<void(std::optional<T> record, std::optional<AppError> error)>;

// One chat call with its reply type erased; carried unchanged into its reply and its one retry.
struct ChatCall {
    std::vector<MessageModel> messages;
    bool isSearch = false;
    int retriesLeft = 0;
    // Decodes the answer text as the expected record; gives the step that completes with it, or an
    // empty function when the text is not that record.
    std::function<std::function<void()>(const std::string& content)> decode;
    std::function<void(const AppError& error)> fail;
    // Set by callers that may cancel this request on their own.
    std::shared_ptr<ChatCancelToken> cancelToken;
};

// Sends one attempt of `call`. The first attempt of a call lowers requestCancelledByUser; a
// time-out re-send does not. The attempt becomes the current one in one step on the main queue, so
// this may be called from any thread; its body (the whole conversation) is then encoded and logged
// on the userInteractive queue, and it is sent from main unless cancelled meanwhile.
void sendChatCall(ChatCall call, bool firstAttempt = true);

// What an attempt's reply says, read off the main thread: all the work that grows with the reply.
struct ChatReply {
    std::string outcome;  // the reply as the log shows it
    int status = 0;
    std::optional<AppError> error;
    bool envelope = false;                     // the body is the chat envelope
    std::optional<std::string> loggedContent;  // its first answer as the log shows it; none without answers
    std::function<void()> complete;            // the call's completion with the decoded answer; empty: not the record
    bool hasBody = false;
    std::optional<std::string> detail;  // a failure body's "detail" text
};
ChatReply readChatReply(const ChatCall& call, const HttpResponse& response);

// The reply handler attached to each attempt; runs on the main queue.
void handleChatReply(const ChatCall& call, const HttpTask& task, const ChatReply& reply);

// POSTs `messages` to the backend chat endpoint with the remote search model (isSearch) or main
// model, and completes once on the main queue with the answer decoded as T, or with an error.
// A time-out is sent again while retriesLeft is above 0, with model, token and client id read anew.
// With `cancelToken` cancelled, the request completes with HttpError::cancelled() and nothing else.
template <class T>
void sendChatRequest(std::vector<MessageModel> messages, bool isSearch, int retriesLeft, ChatCompletion<T> completion,
                     std::shared_ptr<ChatCancelToken> cancelToken = nullptr) {
    auto done = std::make_shared<ChatCompletion<T>>(std::move(completion));
    ChatCall call;
    call.messages = std::move(messages);
    call.isSearch = isSearch;
    call.retriesLeft = retriesLeft;
    call.decode = [done](const std::string& content) -> std::function<void()> {
        auto record = decodeJsonText<T>(content);
        if (!record) return {};
        return [done, record = std::move(*record)]() mutable { (*done)(std::move(record), std::nullopt); };
    };
    call.fail = [done](const AppError& error) { (*done)(std::nullopt, error); };
    call.cancelToken = std::move(cancelToken);
    sendChatCall(std::move(call), true);
}

// The cancel step (main queue): empties currentChatRequest, raises requestCancelledByUser, then
// cancels the request that was held, whose completion gets the client's cancellation error at once;
// a current attempt still being made gets the same error at once and is never sent.
void cancelCurrentChatRequest();

// Seconds a chat attempt may wait to connect or between data (60); tests shorten it.
// The longest chat reply taken; a longer one ends as HttpError::tooLarge().
inline constexpr std::size_t kChatReplyLimit = 8u << 20;
double chatRequestTimeout();
void setChatRequestTimeoutForTesting(double seconds);
// Forgets the attempt being made or sent, without ending it: a test's world ends with the completions it
// made, and a later test's cancel must not reach them.
void forgetCurrentAttemptForTesting();

}  // namespace vireloom
