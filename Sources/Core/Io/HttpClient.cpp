/*
 * Sends HTTP requests over curl's multi interface on one worker thread per client. send() checks
 * the request and wraps it in an HttpTransfer. Impl::post queues it under the mutex and wakes the
 * worker. Each loop turn drains the add and remove queues, drives curl and hands finished handles
 * to finish(), which follows redirects by calling start() again. It then times out idle or late
 * transfers. Outcomes hop to the caller's scheduler, and claim() lets only the first of delivery
 * and cancel() reach the completion. The queues are shared with callers; active and the
 * per-transfer curl state belong to the worker alone.
 */
#include "HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "CurlErrorTable.h"
#include "HttpError.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {

// The idle limit watches real I/O, so it runs on the monotonic clock, not on the app's clock.
using Steady = std::chrono::steady_clock;

std::string lowered(std::string s) {
    // Each char goes through unsigned char first, since std::tolower on a negative char is
    // undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct UrlParts {
    std::string scheme, host, port;
};

std::optional<UrlParts> parseUrl(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<UrlParts> parts;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            parts = UrlParts{lowered(scheme), lowered(host), port};
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return parts;
}

bool isLoopbackHost(const std::string& host) { return host == "127.0.0.1" || host == "[::1]" || host == "localhost"; }

// The string is built with an explicit length of 3 so that NUL is among the characters searched. A
// CR or LF would let a value start a header line of its own.
bool headerPartIsClean(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }

// Runs on send() and again after every redirect. It refuses a URL that isAllowedUrl rejects, and
// any header whose name is empty or holds a colon, or whose name or value holds CR, LF or NUL.
std::optional<AppError> checkRequest(const HttpRequest& r) {
    if (!HttpClient::isAllowedUrl(r.url)) return HttpError::invalidUrl();
    for (const auto& [name, value] : r.headers) {
        if (name.empty() || name.find(':') != std::string::npos || !headerPartIsClean(name) || !headerPartIsClean(value))
            return HttpError::transport("Invalid request header");
    }
    return std::nullopt;
}

// `name` must be given in lower case: only the request's header names are lowered before
// comparing.
bool hasHeader(const HttpRequest& r, const std::string& name) {
    return std::any_of(r.headers.begin(), r.headers.end(), [&](const auto& h) { return lowered(h.first) == name; });
}

void dropHeaders(HttpRequest& r, std::initializer_list<const char*> names) {
    // Removes every header with a listed name, in any case and including duplicates; the listed
    // names must be lower case.
    std::erase_if(r.headers, [&](const auto& h) {
        auto n = lowered(h.first);
        return std::any_of(names.begin(), names.end(), [&](const char* x) { return n == x; });
    });
}

// The request that continues a redirect: credentials stay with their origin, and the methods
// change as browsers change them.
void applyRedirect(HttpRequest& r, long status, const std::string& target) {
    auto from = parseUrl(r.url);
    auto to = parseUrl(target);
    // When either URL cannot be parsed the origins count as different, so credentials are dropped.
    bool sameOrigin = from && to && from->scheme == to->scheme && from->host == to->host && from->port == to->port;
    if (!sameOrigin) dropHeaders(r, {"authorization", "proxy-authorization", "cookie"});
    // Example: a POST answered by 302 goes on as a bodiless GET, and a PUT answered by 303 too.
    // 307 and 308 keep the method and the body.
    if ((status == 303 && r.method != "HEAD") || ((status == 301 || status == 302) && r.method == "POST")) {
        r.method = "GET";
        r.body.clear();
        dropHeaders(r, {"content-type", "content-length"});
    }
    r.url = target;
}

// A response carrying only the error; its status stays at its default.
HttpResponse failure(AppError error) {
    HttpResponse r;
    r.error = std::move(error);
    return r;
}

AppError curlError(CURLcode code, const char* detail, const std::string& url) {
    // curl's detailed error buffer is preferred when it holds text, else curl's generic sentence
    // for the code.
    return CurlErrorTable::errorForTransfer(code, detail && *detail ? detail : curl_easy_strerror(code), url);
}

// Atomic because tests set it while the worker reads it; 0 or less means no cap.
std::atomic<double> deadlineCap{0};

// The request's deadline once `announced` bytes are announced, within the test cap; 0: none.
double cappedDeadline(const HttpRequest& r, std::uint64_t announced) {
    const double seconds = r.deadlineFor(announced);
    const double cap = deadlineCap.load();
    if (cap <= 0) return seconds;
    // Example: a 120 s deadline under a 5 s cap gives 5, no deadline (0) under that cap gives 5,
    // and with no cap 120 stays 120.
    return seconds > 0 ? std::min(seconds, cap) : cap;
}

// Created (or emptied) for writing, readable by the owner only, also when it was there before.
std::FILE* openPrivateFile(const std::filesystem::path& path) {
    // The mode given to open applies only when the file is created, so an existing file is
    // narrowed by fchmod below. Example: an old 0644 file becomes 0600.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fchmod(fd, 0600) == 0 ? ::fdopen(fd, "wb") : nullptr;
    // After fdopen succeeds the FILE owns the descriptor; only a failed fdopen or fchmod leaves it
    // to close here.
    if (!file) ::close(fd);
    return file;
}

void initCurlOnce() {
    static std::once_flag once;
    // Needed before the first handle. isAllowedUrl calls it too, since it may run before any
    // client exists.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

namespace {
// Requests of every client whose outcome has not reached the caller yet.
std::atomic<int> unfinishedTransfers{0};
}  // namespace

// One request from send() to delivery. `finished` decides, under the mutex, which outcome the
// caller gets: the first of cancel() and the delivery step on the caller's scheduler.
struct HttpTransfer final : HttpTask::Control, std::enable_shared_from_this<HttpTransfer> {
    HttpTransfer(std::weak_ptr<HttpClient::Impl> c, SchedulerPtr s, HttpRequest r, HttpClient::Completion done)
        : client(std::move(c)), deliverOn(std::move(s)), originalUrl(r.url), request(std::move(r)),
          completion(std::move(done)) {
        // Counted once per transfer: claim() undoes it when an outcome is taken, and the
        // destructor undoes it when none ever was.
        ++unfinishedTransfers;
    }

    const std::weak_ptr<HttpClient::Impl> client;
    const SchedulerPtr deliverOn;
    const std::string originalUrl;
    // Keeps the redirected URL, while originalUrl keeps the one given to send(), used in the
    // cancel response.
    HttpRequest request;  // worker only once sent (redirects rewrite it)

    std::mutex mutex;
    bool finished = false;
    HttpClient::Completion completion;

    // Worker thread only.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    HttpResponse response;
    Steady::time_point lastActivity;
    // Set by the first start() only, so redirects share the first attempt's deadline.
    std::optional<Steady::time_point> deadline;  // from the first attempt on, across redirects
    Steady::time_point started;                   // of the first attempt
    curl_off_t lastUp = 0, lastDown = 0;
    int redirects = 0;
    std::FILE* bodyFile = nullptr;
    int bodyFileError = 0;  // the errno of the body file's failed write
    // Set by onBody or acceptAnnouncedLength. finish() checks it first, so a size refusal wins
    // over curl's plain write error.
    bool tooLarge = false;

    ~HttpTransfer() override {
        releaseEasy();
        if (!finished) --unfinishedTransfers;
        closeBodyFile();
    }

    // Only the first caller gets the completion; every later one gets false and nothing.
    bool claim(HttpClient::Completion& out) {
        std::lock_guard lock(mutex);
        if (finished) return false;
        finished = true;
        --unfinishedTransfers;
        out = std::move(completion);
        completion = nullptr;
        return true;
    }
    bool isFinished() {
        std::lock_guard lock(mutex);
        return finished;
    }
    void deliver(HttpResponse r) {
        // The claim happens on the scheduler, not here: a cancel() that comes before this step
        // runs wins, and the response is dropped. The capture of self keeps the transfer alive
        // until then.
        deliverOn->schedule([self = shared_from_this(), r = std::move(r)]() mutable {
            HttpClient::Completion done;
            if (self->claim(done) && done) done(std::move(r));
        });
    }
    // The body so far goes: what a failed request wrote is of no use to anyone.
    void discardBodyFile() {
        closeBodyFile();
        // The path is removed even when the file could not be opened, so no partial or stale file
        // stays behind.
        if (!request.bodyFile.empty()) {
            std::error_code ec;
            std::filesystem::remove(request.bodyFile, ec);
        }
    }
    bool closeBodyFile() {
        if (!bodyFile) return true;
        // A flush is checked apart from the close, since buffered writes may first fail there (a
        // full disk). The first errno seen is the one kept.
        bool ok = std::fflush(bodyFile) == 0;
        if (!ok) bodyFileError = errno;
        if (std::fclose(bodyFile) != 0 && ok) {
            bodyFileError = errno;
            ok = false;
        }
        bodyFile = nullptr;
        return ok;
    }
    // The body could not be written to its file: a full disk is told as such.
    AppError bodyFileFailure() const {
        return AppError::isDiskFullErrno(bodyFileError) ? AppError::diskFull()
                                                        : HttpError::transport("The reply could not be written to a file.");
    }
    void fail(AppError error) {
        discardBodyFile();
        deliver(failure(std::move(error)));
    }
    void releaseEasy() {
        // The handle must already be out of the multi handle: drop() does that first, and start()
        // only reaches here after finish() has dropped the previous handle.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        easy = nullptr;
        headerList = nullptr;
    }
    void cancel() override;
};

struct HttpClient::Impl {
    // stopping, toAdd and toRemove are guarded by mutex. active is touched by the worker only, and
    // also by the destructor once the worker has joined. wakeUps counts loop turns.
    CURLM* multi = nullptr;
    std::thread worker;
    std::mutex mutex;
    bool stopping = false;
    std::vector<std::shared_ptr<HttpTransfer>> toAdd, toRemove;
    std::map<CURL*, std::shared_ptr<HttpTransfer>> active;  // worker only
    std::atomic<std::uint64_t> wakeUps{0};

    Impl() : multi(curl_multi_init()) {}
    ~Impl() { curl_multi_cleanup(multi); }

    void post(std::shared_ptr<HttpTransfer> t, bool add) {
        {
            std::lock_guard lock(mutex);
            (add ? toAdd : toRemove).push_back(std::move(t));
        }
        // The worker may be sleeping in curl_multi_poll. Without this wake-up a new request would
        // wait for the end of the poll, which has no limit while nothing runs.
        curl_multi_wakeup(multi);
    }

    void run();
    void start(const std::shared_ptr<HttpTransfer>& t);
    void finish(CURL* easy, CURLcode result);
    void drop(const std::shared_ptr<HttpTransfer>& t);
    void checkIdle();
};

void HttpTransfer::cancel() {
    // Delivering the cancellation may drop the last handle of this request (the completion can hold one).
    auto self = shared_from_this();
    HttpClient::Completion done;
    // Nothing is done when delivery or an earlier cancel already took the outcome.
    if (!claim(done)) return;
    if (done) {
        HttpResponse r = failure(HttpError::cancelled());
        r.url = originalUrl;
        deliverOn->scheduleObserved([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
    }
    // When the client is gone there is no worker left to drop the handle, so nothing is posted.
    if (auto impl = client.lock()) impl->post(self, false);
}

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    const size_t n = size * count;
    t->lastActivity = Steady::now();
    // The check comes before anything is written. Example: with maxBodyBytes 1000 and 900 bytes
    // in, a 200-byte chunk gives 1100 and aborts the transfer, which finish() reports as tooLarge.
    if (t->response.bodySize + n > t->request.maxBodyBytes) {
        t->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (t->bodyFile) {
        if (std::fwrite(data, 1, n, t->bodyFile) != n) {
            t->bodyFileError = errno;
            return CURL_WRITEFUNC_ERROR;
        }
    } else {
        t->response.body.append(data, n);
    }
    t->response.bodySize += n;
    return n;
}

// An announced length: refused at once when over the cap, else it may lengthen the deadline.
bool acceptAnnouncedLength(HttpTransfer* t, const std::string& value) {
    std::uint64_t length = 0;
    for (char c : value) {
        // A value such as "12, 12" is not parsed: the body is counted as it arrives instead. An
        // empty value reads as 0.
        if (c < '0' || c > '9') return true;  // not a plain length: the body itself is counted
        // Keeps length * 10 + 9 within 64 bits. A longer number refuses the header without marking
        // tooLarge.
        if (length > (UINT64_MAX - 9) / 10) return false;
        length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (length > t->request.maxBodyBytes) {
        t->tooLarge = true;
        return false;
    }
    // The deadline is lengthened only when one exists and is paced per megabyte. It is recomputed
    // from the first attempt's start, so a late header does not add the time already spent.
    if (t->deadline && t->request.deadlinePerMegabyte > 0) {
        // Counted from the first attempt's start.
        const double seconds = cappedDeadline(t->request, length);
        t->deadline = t->started + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    }
    return true;
}

// curl calls this once per header line, status line included. Trailing CR and LF are cut, and a
// line with no colon (the blank ending line) is skipped.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    t->lastActivity = Steady::now();
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        t->response.headers.clear();  // a new reply begins (after 100 Continue, say)
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        auto value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        auto name = lowered(line.substr(0, colon));
        // Returning less than the size given makes curl abort the transfer.
        if (name == "content-length" && !acceptAnnouncedLength(t, value)) return 0;
        t->response.headers.emplace_back(std::move(name), value);
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* t = static_cast<HttpTransfer*>(user);
    // curl calls this often even when nothing moves, so only a change in the byte counts counts as
    // activity for the idle limit.
    if (down != t->lastDown || up != t->lastUp) {
        t->lastDown = down;
        t->lastUp = up;
        t->lastActivity = Steady::now();
    }
    return 0;
}

}  // namespace

void HttpClient::Impl::start(const std::shared_ptr<HttpTransfer>& t) {
    // A transfer cancelled between post() and this turn never gets a handle.
    if (t->isFinished()) return;
    const HttpRequest& r = t->request;
    t->releaseEasy();
    // Every attempt, redirects included, begins from an empty response and zero progress.
    t->response = HttpResponse();
    t->lastUp = t->lastDown = 0;
    t->errorText[0] = '\0';
    if (!t->deadline) {
        const double seconds = cappedDeadline(r, 0);
        if (seconds > 0) {
            t->started = Steady::now();
            t->deadline = t->started + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
        }
    }
    if (!r.bodyFile.empty()) {
        t->closeBodyFile();
        t->bodyFileError = 0;
        // Each attempt opens the file again with truncation, so only the final reply's body stays.
        t->bodyFile = openPrivateFile(r.bodyFile);  // a redirect starts the file over
        if (!t->bodyFile) {
            t->bodyFileError = errno;
            t->fail(t->bodyFileFailure());
            return;
        }
    }
    CURL* e = curl_easy_init();
    if (!e) {
        t->fail(HttpError::transport("Out of memory"));
        return;
    }
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Each hop then goes through applyRedirect and checkRequest, which drop credentials across
    // origins and refuse disallowed URLs.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are checked and followed here
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 0L);  // it would print the headers, token included
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    if (r.timeout > 0) {
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.timeout * 1000));
        // A reply that trickles in keeps the idle limit away; this cuts it when it stays too slow.
        if (r.lowSpeedLimit > 0) {
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, r.lowSpeedLimit);
            // Example: timeout 30 with lowSpeedLimit 100 aborts a reply that stays under 100 bytes
            // a second for 30 s. The max keeps a timeout under one second from giving 0.
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(r.timeout)));
        }
    }

    if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        // curl reads the body from this pointer without copying it, so r.body must stay unchanged
        // while the handle lives. The request is only rewritten in finish(), after drop().
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    }

    curl_slist* list = nullptr;
    for (const auto& [name, value] : r.headers)
        list = curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
    // An empty "Expect:" stops curl from adding its own Expect: 100-continue, which would wait for
    // the server before sending the body.
    if (!hasHeader(r, "expect")) list = curl_slist_append(list, "Expect:");
    // Without this curl would label a body as a web form.
    if (!r.body.empty() && !hasHeader(r, "content-type")) list = curl_slist_append(list, "Content-Type:");
    t->headerList = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    t->lastActivity = Steady::now();
    // active maps the handle back to its transfer for finish() and holds a strong reference while
    // curl runs it.
    active[e] = t;
    curl_multi_add_handle(multi, e);
}

void HttpClient::Impl::drop(const std::shared_ptr<HttpTransfer>& t) {
    if (!t->easy) return;
    curl_multi_remove_handle(multi, t->easy);
    active.erase(t->easy);
    t->releaseEasy();
}

void HttpClient::Impl::finish(CURL* easy, CURLcode result) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    auto t = it->second;
    long status = 0;
    // Status, redirect target and final URL are read before drop() frees the handle.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    std::optional<std::string> location;
    if (char* loc = nullptr; curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &loc) == CURLE_OK && loc) location = loc;
    if (char* url = nullptr; curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        t->response.url = url;
    // Worked out before drop() too, while errorText still holds what curl wrote for this attempt.
    AppError error = t->tooLarge                                        ? HttpError::tooLarge()
                     : result == CURLE_WRITE_ERROR && t->bodyFileError ? t->bodyFileFailure()
                                                                        : curlError(result, t->errorText, t->request.url);
    drop(t);
    // A cancel got there first: its outcome is already given, so the partial file goes and nothing
    // is delivered.
    if (t->isFinished()) {
        t->discardBodyFile();
        return;
    }

    if (result != CURLE_OK) {
        t->fail(error);
        return;
    }
    // Other 3xx statuses, such as 304, are delivered as plain responses. So is any redirect when
    // followRedirects is off or there is no Location.
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (t->request.followRedirects && redirect && location) {
        // Example: with maxRedirects 5 the sixth redirect fails with curl's too-many-redirects
        // text.
        if (++t->redirects > t->request.maxRedirects) {
            t->fail(HttpError::transport(curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)));
            return;
        }
        applyRedirect(t->request, status, *location);
        if (auto refused = checkRequest(t->request)) {
            t->fail(*refused);
            return;
        }
        start(t);
        return;
    }
    // The file is closed before delivery, so a failure held back by buffering still turns the
    // outcome into an error.
    if (!t->closeBodyFile()) {
        t->fail(t->bodyFileFailure());
        return;
    }
    t->response.status = static_cast<int>(status);
    t->deliver(std::move(t->response));
}

void HttpClient::Impl::checkIdle() {
    const auto now = Steady::now();
    std::vector<std::shared_ptr<HttpTransfer>> idle;
    for (auto& [easy, t] : active) {
        // Two limits apply: no activity for timeout seconds, or the overall deadline passed.
        if ((t->request.timeout > 0 && now - t->lastActivity > std::chrono::duration<double>(t->request.timeout)) ||
            (t->deadline && now > *t->deadline))
            idle.push_back(t);
    }
    // The idle ones are collected first because drop() erases them from active, which the loop
    // above walks.
    for (auto& t : idle) {
        drop(t);
        t->fail(HttpError::timedOut());
    }
}

void HttpClient::Impl::run() {
    while (true) {
        std::vector<std::shared_ptr<HttpTransfer>> adds, removes;
        {
            std::lock_guard lock(mutex);
            // stopping is read under the same mutex the destructor sets it under, so the turn
            // after the wake-up sees it.
            if (stopping) break;
            adds.swap(toAdd);
            removes.swap(toRemove);
        }
        // Removals run before additions. A transfer posted and cancelled in the same turn is
        // therefore never started: start() sees it finished.
        for (auto& t : removes) {
            drop(t);
            t->discardBodyFile();
        }
        for (auto& t : adds) start(t);

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
        }
        checkIdle();
        // Short waits while transfers run, so the idle limit is seen within 50 ms. With none it sleeps
        // until a request, a cancel or the end wakes it (curl_multi_wakeup).
        curl_multi_poll(multi, nullptr, 0, active.empty() ? std::numeric_limits<int>::max() : 50, nullptr);
        ++wakeUps;
    }
}

HttpClient::HttpClient() {
    initCurlOnce();
    impl_ = std::make_shared<Impl>();
    // The worker holds a raw Impl pointer, which stays valid because the destructor joins it
    // before impl_ can go. Transfers hold only a weak pointer.
    impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    // After the join only this thread touches active and the queues.
    impl_->worker.join();
    std::vector<std::shared_ptr<HttpTransfer>> left;
    for (auto& [easy, t] : impl_->active) left.push_back(t);
    // Transfers still waiting in toAdd never got a handle but are cancelled as well. The toRemove
    // ones need nothing more, since their outcome is already claimed.
    left.insert(left.end(), impl_->toAdd.begin(), impl_->toAdd.end());
    for (auto& t : left) {
        impl_->drop(t);
        t->discardBodyFile();
        // Each caller whose outcome was not yet claimed gets the cancelled error.
        t->cancel();
    }
    impl_->toAdd.clear();
    impl_->toRemove.clear();
}

HttpClient& HttpClient::shared() {
    // Never destroyed: its worker may still deliver while the process ends.
    static HttpClient* client = new HttpClient();
    return *client;
}

// Counts worker loop turns, so a test can tell whether the worker was woken.
std::uint64_t HttpClient::workerWakeUps() const { return impl_->wakeUps; }

int HttpClient::unfinishedRequests() { return unfinishedTransfers; }

void HttpClient::setDeadlineCapForTesting(double seconds) { deadlineCap = seconds; }

bool HttpClient::isAllowedUrl(const std::string& url) {
    initCurlOnce();
    auto parts = parseUrl(url);
    if (!parts || parts->host.empty()) return false;
    return parts->scheme == "https" || (parts->scheme == "http" && isLoopbackHost(parts->host));
}

HttpTask HttpClient::send(HttpRequest request, SchedulerPtr deliverOn, Completion completion) {
    if (!deliverOn) deliverOn = sharedSchedulers().main;
    // A refused request still gets a transfer, so its failure reaches the scheduler like any other
    // outcome and never inside send().
    auto refused = checkRequest(request);
    auto t = std::make_shared<HttpTransfer>(impl_, std::move(deliverOn), std::move(request), std::move(completion));
    if (refused)
        t->deliver(failure(*refused));
    else
        impl_->post(t, true);
    // The task holds the transfer as its control, which is how cancel() is reached.
    return HttpTask(t);
}

}  // namespace vireloom
