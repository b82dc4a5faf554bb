#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "HttpRequest.h"
#include "HttpResponse.h"
#include "HttpTask.h"
#include "Rx/Scheduler.h"

namespace vireloom {

// The app's HTTP client on libcurl. Transfers run on one worker thread of the client and never
// block the caller; every request completes exactly once, on the scheduler the caller chose, with
// an HttpResponse (any HTTP status, or a failure with an HttpError). Only https is allowed, and
// plain http to a loopback host (127.0.0.1, ::1, localhost); any other URL, also as a redirect
// target, fails with HttpError::invalidUrl() without being sent. TLS certificates are checked.
// A request that stays idle, crawls, or outlives its deadline ends with HttpError::timedOut(); a
// reply longer than the request allows ends with HttpError::tooLarge() as soon as that is known. A
// body going to a file that the disk has no room for ends with AppError::diskFull().
class HttpClient {
public:
    // Gets the response to keep: it may take the body (megabytes) without a copy.
    using Completion = std::function<void(HttpResponse&&)>;

    HttpClient();
    // Cancels what is still running (each gets HttpError::cancelled()) and stops the worker.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The one client the app sends through; never destroyed.
    static HttpClient& shared();

    // Sends off the caller's thread and returns at once; `completion` runs once on `deliverOn`
    // (the main scheduler when null), never inside send() itself.
    HttpTask send(HttpRequest request, SchedulerPtr deliverOn, Completion completion);

    // Requests sent through any client whose completion has neither run nor been cancelled (tests
    // wait for it to reach 0 rather than for a fixed time).
    static int unfinishedRequests();
    // Tests: how often this client's worker has woken from its wait (it sleeps while nothing is sent).
    std::uint64_t workerWakeUps() const;
    // Tests: above 0, no request sent from now on runs longer than this many seconds in all.
    static void setDeadlineCapForTesting(double seconds);

    // https, or http to a loopback host, with a host.
    static bool isAllowedUrl(const std::string& url);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace vireloom
