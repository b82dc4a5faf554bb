#include "DevBackend.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Io/Bundle.h"
#include "Network/CredentialsError.h"

namespace vireloom {

namespace {

// Compares lengths first, then byte by byte through tolower on unsigned char, which keeps bytes
// above 127 defined; "x-device-id" matches "X-Device-Id".
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Every built-in reply goes through here, and the error replies reach it through sendDetail as
// {"detail": ...}.
void sendJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void sendDetail(httplib::Response& res, int status, const std::string& detail) {
    sendJson(res, status, {{"detail", detail}});
}

// The kinds of question the app asks, told apart by the answer shape its prompt asks for.
enum class ChatKind { bookList, bookDetail, detailSummary, keyIdeaSummary };

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool has(const std::string& text, const char* needle) { return text.find(needle) != std::string::npos; }

// The shape checks run in a fixed order, so a prompt that names "ideas" is always read as a
// key-idea request, even if it names other fields too.
ChatKind recogniseKind(const std::string& allText, const std::string& lastUser) {
    // The bundled prompts spell out the JSON shape they want; spacing is ignored.
    std::string compact;
    // With whitespace removed, `{ "data": [` and `{"data":[` both match the same needle.
    for (char c : allText)
        if (!std::isspace(static_cast<unsigned char>(c))) compact.push_back(c);
    if (has(compact, "\"ideas\":[")) return ChatKind::keyIdeaSummary;
    if (has(compact, "{\"content\":\"string\"}")) return ChatKind::detailSummary;
    if (has(compact, "\"about\":\"string\"")) return ChatKind::bookDetail;
    if (has(compact, "{\"data\":[")) return ChatKind::bookList;
    // Other prompts: by what the last request talks about.
    const std::string text = lowered(lastUser.empty() ? allText : lastUser);
    // "key idea" is tested before "summar", so "key idea summary" counts as key ideas, not as a
    // chapter summary.
    if (has(text, "key idea")) return ChatKind::keyIdeaSummary;
    if (has(text, "chapter") || has(text, "summar")) return ChatKind::detailSummary;
    if (has(text, "about") || has(text, "detail")) return ChatKind::bookDetail;
    return ChatKind::bookList;
}

// The first text in double quotes, or `fallback`.
std::string firstQuoted(const std::string& text, const std::string& fallback) {
    // For `Summarise "Dune" now` this gives Dune. With no quote, an unclosed quote, or an empty
    // pair `""`, it gives the fallback.
    auto open = text.find('"');
    if (open == std::string::npos) return fallback;
    auto close = text.find('"', open + 1);
    if (close == std::string::npos || close == open + 1) return fallback;
    return text.substr(open + 1, close - open - 1);
}

// Deterministic content in the exact shape of the kind's reply record.
nlohmann::json chatAnswer(const nlohmann::json& messages) {
    // Messages without string content are skipped entirely, including their role.
    std::string allText, lastUser;
    int answersSoFar = 0;  // earlier pages kept in the conversation
    for (const auto& m : messages) {
        if (!m.is_object() || !m.contains("content") || !m["content"].is_string()) continue;
        const std::string content = m["content"].get<std::string>();
        const std::string role = m.value("role", "");
        allText += content + "\n";
        if (role == "user") lastUser = content;
        // A system message that starts with "{" counts as an earlier JSON answer. Two of them make
        // the next list page number its books 3.1 to 3.3.
        if (role == "system" && content.rfind("{", 0) == 0) ++answersSoFar;
    }
    // The subject comes only from the last user message; "Dev Book" when it quotes nothing.
    const std::string subject = firstQuoted(lastUser, "Dev Book");
    switch (recogniseKind(allText, lastUser)) {
        case ChatKind::keyIdeaSummary:
            return {{"content", "A short summary of \"" + subject + "\".\n\nIt follows the chapter's main line of thought."},
                    {"ideas",
                     {"The first key idea of " + subject + ".", "The second key idea of " + subject + ".",
                      "The third key idea of " + subject + "."}}};
        case ChatKind::detailSummary:
            return {{"content", "A detailed summary of \"" + subject +
                                    "\".\n\nIt walks through the chapter's arguments, examples and conclusions."}};
        case ChatKind::bookDetail:
            return {{"title", subject},
                    {"subtitle", "A Local Edition"},
                    {"author", "Dev Author"},
                    {"about", "An introduction to " + subject + ".\n\nWho will get the most out of it."},
                    {"chapters", {"Beginnings", "The Middle Way", "Endings"}}};
        case ChatKind::bookList:
            break;
    }
    // The list case is three books named page.index, so each page's titles differ from earlier
    // pages' titles.
    nlohmann::json books = nlohmann::json::array();
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(answersSoFar + 1) + "." + std::to_string(i);
        books.push_back({{"title", "Dev Book " + n},
                         {"subtitle", "Subtitle " + n},
                         {"author", "Author " + n},
                         {"chapters", {"Chapter One", "Chapter Two", "Chapter Three"}}});
    }
    return {{"data", books}};
}

}  // namespace

// Scans in received order and returns the first match, or nullopt when no header has that name.
std::optional<std::string> DevBackendRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return std::nullopt;
}

namespace {
// The time as an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string httpDate(std::time_t time) {
    // gmtime_r gives UTC, which the "GMT" suffix requires. The formatted date is 29 characters,
    // well inside the buffer.
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[64];
    std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}
}  // namespace

// startedAt_ is fixed at construction, so the configuration's Last-Modified stays constant for the
// backend's whole life.
DevBackend::DevBackend()
    : speechFile_(VIRELOOM_DEVBACKEND_DIR "/sample_speech.mp3"), startedAt_(httpDate(std::time(nullptr))) {}

DevBackend::~DevBackend() { stop(); }

bool DevBackend::start(int port) {
    // A second start() on a running backend fails and leaves the running server alone.
    if (server_) return false;
    server_ = std::make_unique<httplib::Server>();
    // One request per connection: no idle connection holds up stop().
    server_->set_keep_alive_max_count(1);
    // Every method is registered with the pattern ".*", so scripts and recording work for any
    // method and any path.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    const std::string any = ".*";
    server_->Get(any, handler);
    server_->Post(any, handler);
    server_->Put(any, handler);
    server_->Patch(any, handler);
    server_->Delete(any, handler);
    server_->Options(any, handler);

    // With port 0, bind_to_any_port returns the chosen port or -1. Otherwise the bool result
    // becomes the given port or -1, and both failures land in the check below.
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                      : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        return false;
    }
    {
        // stopping_ is cleared, so a backend that was stopped and started again does not end its
        // new waits at once.
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    // listen_after_bind blocks on thread_ until server_->stop().
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Polls is_running for about 2 s in 1 ms steps. If it never runs, stop() joins the thread and
    // drops the server.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server_->is_running()) {
        stop();
        return false;
    }
    return true;
}

// Returns at once when not started, which makes a second call harmless.
void DevBackend::stop() {
    if (!server_) return;
    {
        std::lock_guard lock(mutex_);
        // The flag is set and waiters woken before server_->stop(), so handlers blocked in
        // waitUnlessStopped finish (with 503 or an aborted body) and the join below does not wait
        // on them.
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

// Before a successful start, port_ is 0.
std::string DevBackend::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string DevBackend::predictionURL() const { return baseURL() + "/v1/predictions"; }

void DevBackend::setPredictionStatuses(std::vector<std::string> statuses) {
    std::lock_guard lock(mutex_);
    predictionStatuses_ = std::move(statuses);
}

void DevBackend::setSpeechFile(std::string path) {
    std::lock_guard lock(mutex_);
    speechFile_ = std::move(path);
}

// Keyed by req.path, which excludes the query string. Replies for one path are taken first in,
// first out.
void DevBackend::enqueue(const std::string& path, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    scripts_[path].push_back(std::move(reply));
}

// Returns a copy made under the lock, so tests can read while server threads keep appending.
std::vector<DevBackendRequest> DevBackend::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<DevBackendRequest> DevBackend::requests(const std::string& path) const {
    auto all = requests();
    std::erase_if(all, [&](const DevBackendRequest& r) { return r.path != path; });
    return all;
}

void DevBackend::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Counts every request recorded since the last clearRequests(), including ones before this call.
// The predicate is rechecked on each notify from handle().
bool DevBackend::waitForRequests(std::size_t count, double seconds) {
    std::unique_lock lock(mutex_);
    return requested_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return requests_.size() >= count; });
}

void DevBackend::setRequireToken(bool require) {
    std::lock_guard lock(mutex_);
    requireToken_ = require;
}

std::vector<std::string> DevBackend::issuedTokens() const {
    std::lock_guard lock(mutex_);
    return tokens_;
}

bool DevBackend::waitUnlessStopped(double seconds) {
    std::unique_lock lock(mutex_);
    // A negative time waits only for stop(), so it always ends with false.
    if (seconds < 0) {
        stopped_.wait(lock, [&] { return stopping_; });
        return false;
    }
    // wait_for returns true when stopping_ became true, hence the negation: true means the full
    // time passed. If the backend is already stopping, the result is false at once.
    return !stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_; });
}

void DevBackend::handle(const httplib::Request& req, httplib::Response& res) {
    DevBackendRequest r{req.method, req.path, {}, req.body};
    // Filtering out the server's four connection notes leaves only headers the client actually
    // sent.
    for (const auto& [name, value] : req.headers) {
        // The server adds its own notes on the connection; they were not sent.
        if (name != "LOCAL_ADDR" && name != "LOCAL_PORT" && name != "REMOTE_ADDR" && name != "REMOTE_PORT")
            r.headers.emplace_back(name, value);
    }
    std::optional<ScriptedReply> scripted;
    {
        std::lock_guard lock(mutex_);
        // Recording and taking a script share one lock, so the request is visible before waiters
        // are notified. Scripted requests are recorded too.
        requests_.push_back(r);
        if (auto it = scripts_.find(req.path); it != scripts_.end() && !it->second.empty()) {
            scripted = std::move(it->second.front());
            it->second.pop_front();
        }
    }
    requested_.notify_all();
    // Replies run outside the lock, so a hanging or dripping reply never blocks other requests or
    // test reads.
    if (scripted)
        play(*scripted, res);
    else
        serveBuiltIn(r, res);
}

void DevBackend::play(const ScriptedReply& reply, httplib::Response& res) {
    // A hang ends only when stop() runs. The 503 is set while the server is already shutting down.
    if (reply.action == ScriptedReply::Action::Hang) {
        waitUnlessStopped(-1);
        res.status = 503;
        return;
    }
    // If stop() interrupts the delay, the reply becomes 503 instead of the scripted status.
    if (reply.delay > 0 && !waitUnlessStopped(reply.delay)) {
        res.status = 503;
        return;
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    if (reply.action == ScriptedReply::Action::AbortAfterHeaders) {
        // The announced length is the body size plus 64, which stays positive even for an empty
        // body. The provider refuses its first call, so the connection closes after the headers.
        res.set_content_provider(reply.body.size() + 64, reply.contentType,
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    if (reply.repeatedBodyBytes > 0 && !reply.body.empty()) {
        // The body is repeated until the buffer holds at least 64 KiB of whole copies, so offset %
        // unit is the position inside the pattern. A 3-byte body gives 21846 copies, 65538 bytes.
        // The shared_ptr lets every copy of the lambdas share one buffer.
        auto piece = std::make_shared<std::string>();
        while (piece->size() < 64 * 1024) *piece += reply.body;
        const std::size_t total = reply.repeatedBodyBytes, unit = reply.body.size();
        const double interval = reply.pieceInterval;
        auto write = [this, piece, total, unit, interval](size_t offset, httplib::DataSink& sink) {
            // No wait before the first piece. If stop() ends a wait, returning false aborts the
            // response.
            if (interval > 0 && offset > 0 && !waitUnlessStopped(interval)) return false;
            const std::size_t start = offset % unit;
            const std::size_t n = std::min(piece->size() - start, total - offset);
            return sink.write(piece->data() + start, n);
        };
        if (reply.chunked)
            res.set_chunked_content_provider(reply.contentType, [write, total](size_t offset, httplib::DataSink& sink) {
                // A chunked body has no announced length, so the provider itself ends the stream
                // once total bytes have gone out.
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                return write(offset, sink);
            });
        else if (reply.pieceInterval > 0)  // the whole length announced, then dripped
            res.set_content_provider(total, reply.contentType, [this, piece, total, unit, reply](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0 && !waitUnlessStopped(reply.pieceInterval)) return false;
                const std::size_t start = offset % unit;
                // A pieceSize of 0 is treated as 1. Each write is also limited by the pattern's
                // end and by the remaining total.
                const std::size_t n = std::min({std::max<std::size_t>(reply.pieceSize, 1), piece->size() - start, total - offset});
                return sink.write(piece->data() + start, n);
            });
        else
            res.set_content_provider(total, reply.contentType,
                                     [write](size_t offset, size_t, httplib::DataSink& sink) { return write(offset, sink); });
        return;
    }
    if (reply.pieceInterval > 0) {
        res.set_content_provider(
            reply.body.size(), reply.contentType,
            [this, reply](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0 && !waitUnlessStopped(reply.pieceInterval)) return false;
                // A 10-byte body with pieceSize 4 goes out as 4, 4 and 2 bytes, with a wait before
                // the second and the third piece.
                auto n = std::min(std::max<std::size_t>(reply.pieceSize, 1), reply.body.size() - offset);
                return sink.write(reply.body.data() + offset, n);
            });
        return;
    }
    res.set_content(reply.body, reply.contentType);
}

void DevBackend::serveBuiltIn(const DevBackendRequest& req, httplib::Response& res) {
    if (req.path == "/api/v1/auth/access-token") {
        // Only the token and chat paths answer 405 for a wrong method. The other paths fall
        // through to 404.
        if (req.method != "GET") return sendDetail(res, 405, "Method Not Allowed");
        return serveToken(req, res);
    }
    if (req.path == "/api/v1/chat") {
        if (req.method != "POST") return sendDetail(res, 405, "Method Not Allowed");
        return serveChat(req, res);
    }
    if (req.path == "/remote-config" && req.method == "GET") return serveRemoteConfig(req, res);
    const std::string predictions = "/v1/predictions";
    if (req.path == predictions && req.method == "POST") return serveCreatePrediction(req, res);
    if (req.path.rfind(predictions + "/", 0) == 0 && req.method == "GET")
        return servePrediction(req, req.path.substr(predictions.size() + 1), res);
    // Any name under /v1/files/ gets the same speech file.
    if (req.path.rfind("/v1/files/", 0) == 0 && req.method == "GET") return serveSpeechFile(res);
    sendDetail(res, 404, "Not Found");
}

void DevBackend::serveToken(const DevBackendRequest& req, httplib::Response& res) {
    auto device = req.header("X-Device-Id");
    // The header lookup ignores case. A present but empty device id is refused like a missing one.
    if (!device || device->empty()) return sendDetail(res, 400, "Missing X-Device-Id");
    std::string token;
    {
        std::lock_guard lock(mutex_);
        // Tokens are numbered from 1 in issue order: "devtoken-1", "devtoken-2", and so on.
        token = "devtoken-" + std::to_string(tokens_.size() + 1);
        tokens_.push_back(token);
    }
    sendJson(res, 200, {{"access_token", token}, {"token_type", "bearer"}});
}

void DevBackend::serveChat(const DevBackendRequest& req, httplib::Response& res) {
    bool require;
    std::vector<std::string> tokens;
    {
        std::lock_guard lock(mutex_);
        // The setting and the tokens are copied under the lock, then checked outside it. The
        // "Bearer " prefix is matched exactly, in case and spacing.
        require = requireToken_;
        tokens = tokens_;
    }
    if (require) {
        auto auth = req.header("Authorization").value_or("");
        const std::string prefix = "Bearer ";
        bool known = auth.rfind(prefix, 0) == 0 &&
                     std::find(tokens.begin(), tokens.end(), auth.substr(prefix.size())) != tokens.end();
        if (!known) return sendDetail(res, 401, kCredentialsError);
    }
    // Parsing without exceptions turns bad JSON into a discarded value, which fails is_object and
    // gets the 422 field-required reply.
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array())
        return sendJson(res, 422, {{"detail", {{{"loc", {"body", "messages"}}, {"msg", "field required"}}}}});
    std::string model = body.value("model", "");
    nlohmann::json envelope = {
        {"id", "chatcmpl-dev"},
        {"object", "chat.completion"},
        {"model", model},
        {"choices",
         {{{"index", 0},
           {"message", {{"role", "assistant"}, {"content", chatAnswer(body["messages"]).dump()}}},
           {"finish_reason", "stop"}}}},
    };
    sendJson(res, 200, envelope);
}

void DevBackend::serveRemoteConfig(const DevBackendRequest& req, httplib::Response& res) {
    // Uses the bundled defaults, or "{}" when the file is missing. A parse that is not an object
    // becomes an empty object.
    auto doc = nlohmann::json::parse(Bundle::main().readText("RemoteConfigDefaults.json").value_or("{}"), nullptr, false);
    if (!doc.is_object()) doc = nlohmann::json::object();
    // Speech works in a local run: this backend's own endpoint and its dummy key.
    doc["api_endpoint_configs"] = {{"text2speech", predictionURL()}};
    doc["api_key_config"] = {{"text2speech", kSpeechKey}};
    const std::string body = doc.dump();
    // Validators, so that a client polling the document downloads it only when it changed.
    std::ostringstream tag;
    // The ETag is a quoted hex std::hash of the body, so it stays the same for the same body
    // within one run.
    tag << '"' << std::hex << std::hash<std::string>{}(body) << '"';
    const std::string etag = tag.str();
    res.set_header("ETag", etag);
    res.set_header("Last-Modified", startedAt_);
    res.set_header("Cache-Control", "no-cache");
    const auto ifNoneMatch = req.header("If-None-Match");
    // If-None-Match takes precedence over If-Modified-Since. A substring match also accepts lists
    // and weak tags, and "*" always matches. If-Modified-Since must equal startedAt_ exactly.
    const bool unchanged = ifNoneMatch ? (ifNoneMatch->find(etag) != std::string::npos || *ifNoneMatch == "*")
                                       : req.header("If-Modified-Since") == startedAt_;
    if (unchanged) {
        res.status = 304;
        return;
    }
    res.status = 200;
    res.set_content(body, "application/json");
}

void DevBackend::serveCreatePrediction(const DevBackendRequest& req, httplib::Response& res) {
    // Creation takes "Bearer " plus the speech key, while polling takes "Token " plus the key.
    if (req.header("Authorization").value_or("") != std::string("Bearer ") + kSpeechKey)
        return sendDetail(res, 401, "Invalid token.");
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("input") || !body["input"].is_object() || !body["input"].contains("prompt") ||
        !body["input"]["prompt"].is_string())
        return sendDetail(res, 422, "Input validation failed: prompt is required.");
    std::string id;
    {
        std::lock_guard lock(mutex_);
        // Ids run pred1, pred2, and so on. Each starts with zero polls answered.
        id = "pred" + std::to_string(++predictions_);
        polls_[id] = 0;
    }
    // The "get" URL is the path that servePrediction answers.
    sendJson(res, 201, {{"id", id}, {"status", "starting"}, {"urls", {{"get", predictionURL() + "/" + id}}}});
}

void DevBackend::servePrediction(const DevBackendRequest& req, const std::string& id, httplib::Response& res) {
    if (req.header("Authorization").value_or("") != std::string("Token ") + kSpeechKey)
        return sendDetail(res, 401, "Invalid token.");
    std::string status;
    {
        std::lock_guard lock(mutex_);
        auto it = polls_.find(id);
        if (it == polls_.end()) return sendDetail(res, 404, "Not found.");
        if (predictionStatuses_.empty()) return sendDetail(res, 500, "No statuses.");
        // The poll count picks the status and is capped at the last entry. With the defaults,
        // polls 0 to 3 give starting, processing, succeeded, succeeded.
        status = predictionStatuses_[std::min(it->second, predictionStatuses_.size() - 1)];
        ++it->second;
    }
    nlohmann::json reply = {{"id", id}, {"status", status}};
    // The output URL points under /v1/files/, which serveSpeechFile serves.
    if (status == "succeeded") reply["output"] = baseURL() + "/v1/files/" + id + ".mp3";
    if (status == "failed") reply["error"] = "The prediction failed.";
    sendJson(res, 200, reply);
}

void DevBackend::serveSpeechFile(httplib::Response& res) {
    std::string path;
    {
        std::lock_guard lock(mutex_);
        // The path is copied under the lock, so setSpeechFile can run concurrently. The file is
        // read again on each request, and a missing file gives 404.
        path = speechFile_;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return sendDetail(res, 404, "Not found.");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.status = 200;
    res.set_content(bytes.str(), "audio/mpeg");
}

}  // namespace vireloom
