#pragma once
#include <memory>

#include "Rx/Disposable.h"

namespace vireloom {

// The handle of one request sent through HttpClient. Copies refer to the same request; an empty
// handle refers to none. Cancelling a request whose reply is not yet delivered delivers
// HttpError::cancelled() instead, at once: inline when called on the delivery scheduler's thread
// with nothing queued ahead, else queued there before cancel() returns. Nothing else is delivered
// for it afterwards. Cancelling after delivery, or twice, does nothing.
class HttpTask {
public:
    struct Control {
        virtual ~Control() = default;
        virtual void cancel() = 0;
    };

    HttpTask() = default;
    explicit HttpTask(std::shared_ptr<Control> control) : control_(std::move(control)) {}

    void cancel() const {
        if (control_) control_->cancel();
    }
    bool empty() const { return !control_; }
    // The same request.
    bool operator==(const HttpTask& other) const { return control_ == other.control_; }
    // A reference that leaves the request's lifetime to its sender: for what the request's own
    // completion holds, which would otherwise keep the request alive through itself.
    class Weak {
    public:
        Weak() = default;
        explicit Weak(const HttpTask& task) : control_(task.control_) {}
        // The request while it lives; an empty handle after.
        HttpTask lock() const { return HttpTask(control_.lock()); }

    private:
        std::weak_ptr<Control> control_;
    };
    // Disposing cancels.
    Disposable asDisposable() const {
        return Disposable([c = control_] {
            if (c) c->cancel();
        });
    }

private:
    std::shared_ptr<Control> control_;
};

}  // namespace vireloom
