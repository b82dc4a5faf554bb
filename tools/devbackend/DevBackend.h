#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vireloom {

// A request as the local backend received it.
struct DevBackendRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, names as sent
    std::string body;

    // The first header of that name, compared without case.
    std::optional<std::string> header(const std::string& name) const;
};

// One scripted answer for the next request to a path.
struct ScriptedReply {
    enum class Action {
        Reply,         // answer with status, body and content type after `delay`
        Hang,               // never answer; the client's time-out ends it (or stop())
        AbortAfterHeaders,  // send the headers, then close the connection without the body
    };
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    double delay = 0;  // seconds
    // Above 0: the body goes out in pieces of `pieceSize` bytes with this many seconds between them
    // (a repeated body sent chunked goes out in pieces of 64 KB).
    double pieceInterval = 0;
    std::size_t pieceSize = 1;
    // Above 0: the body is `body` repeated to this many bytes, made while it is sent (a huge reply
    // costs the server no memory). With `pieceInterval` and not chunked, its length is announced and
    // the pieces drip.
    std::size_t repeatedBodyBytes = 0;
    // Sent in chunks without announcing its length.
    bool chunked = false;
    Action action = Action::Reply;
    std::vector<std::pair<std::string, std::string>> headers;

    static ScriptedReply json(int status, std::string body) {
        ScriptedReply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static ScriptedReply hang() {
        ScriptedReply r;
        r.action = Action::Hang;
        return r;
    }
};

// The local backend on 127.0.0.1: the token endpoint, the chat endpoint, the speech prediction
// endpoints (creation, polling, the audio file) and the remote configuration document, on a free
// port (or a given one), served from background threads. The configuration document carries an ETag
// and a Last-Modified, and a conditional GET of the unchanged document gets 304. Tests read back
// every request and can script the next replies of any path.
class DevBackend {
public:
    DevBackend();
    ~DevBackend();  // stops
    DevBackend(const DevBackend&) = delete;
    DevBackend& operator=(const DevBackend&) = delete;

    // Binds 127.0.0.1:`port` (0: a free port) and serves in the background; false when it cannot bind.
    bool start(int port = 0);
    // Ends hanging and delayed answers, then the server; safe to call twice.
    void stop();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;

    // Queues a reply for the next request to `path` (any method); queued replies come first, in order.
    void enqueue(const std::string& path, ScriptedReply reply);
    std::vector<DevBackendRequest> requests() const;
    std::vector<DevBackendRequest> requests(const std::string& path) const;
    void clearRequests();
    // Waits until at least `count` requests have come in; false after `seconds`.
    bool waitForRequests(std::size_t count, double seconds);

    // Whether the chat endpoint insists on a token this backend issued (on by default).
    void setRequireToken(bool require);
    // The tokens handed out so far, oldest first.
    std::vector<std::string> issuedTokens() const;

    // The speech key the remote configuration hands out and the prediction endpoints accept. Not a secret.
    static constexpr const char* kSpeechKey = "dev-speech-key";
    // Where predictions are created: baseURL() + "/v1/predictions" (also the poll base + path).
    std::string predictionURL() const;
    // The statuses successive polls of one prediction report; the last one repeats. By default
    // "starting", "processing", "succeeded" (with its "output" URL).
    void setPredictionStatuses(std::vector<std::string> statuses);
    // The MP3 served as every prediction's output.
    void setSpeechFile(std::string path);

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    void serveBuiltIn(const DevBackendRequest& req, httplib::Response& res);
    void serveToken(const DevBackendRequest& req, httplib::Response& res);
    void serveChat(const DevBackendRequest& req, httplib::Response& res);
    void serveRemoteConfig(const DevBackendRequest& req, httplib::Response& res);
    void serveCreatePrediction(const DevBackendRequest& req, httplib::Response& res);
    void servePrediction(const DevBackendRequest& req, const std::string& id, httplib::Response& res);
    void serveSpeechFile(httplib::Response& res);
    void play(const ScriptedReply& reply, httplib::Response& res);
    // Waits up to `seconds` (forever when negative); false when stop() ended the wait.
    bool waitUnlessStopped(double seconds);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::condition_variable requested_;
    bool stopping_ = false;
    std::vector<DevBackendRequest> requests_;
    std::map<std::string, std::deque<ScriptedReply>> scripts_;
    std::vector<std::string> tokens_;
    bool requireToken_ = true;
    int predictions_ = 0;
    std::map<std::string, std::size_t> polls_;  // prediction id → polls answered
    std::vector<std::string> predictionStatuses_{"starting", "processing", "succeeded"};
    std::string speechFile_;
    std::string startedAt_;  // the configuration document's Last-Modified
};

}  // namespace vireloom
