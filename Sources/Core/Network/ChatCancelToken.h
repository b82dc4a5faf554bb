#pragma once
#include <memory>

#include "Io/HttpTask.h"

namespace vireloom {

// The cancellation of one AI request, made by whoever starts the request and carried with it to the
// wire and back. Once cancelled, the request is not sent, its transfer is stopped, and whatever
// reply still arrives is delivered as the cancellation error, whatever the timing of the cancel.
// Main queue only.
class ChatCancelToken {
public:
    void cancel() {
        cancelled_ = true;
        HttpTask task = task_.lock();
        task_ = HttpTask::Weak();
        task.cancel();
    }
    bool isCancelled() const { return cancelled_; }
    // The transfer that now carries the request; stopped at once when the request was cancelled.
    // Held weakly: the token travels inside the request's own completion.
    void attach(const HttpTask& task) {
        task_ = HttpTask::Weak(task);
        if (cancelled_) cancel();
    }

private:
    bool cancelled_ = false;
    HttpTask::Weak task_;
};

}  // namespace vireloom
