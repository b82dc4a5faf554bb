#include "DevBackend.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>

#include "Platform/Bundle.h"

namespace vireloom {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

void sendJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void sendDetail(httplib::Response& res, int status, const std::string& detail) {
    sendJson(res, status, {{"detail", detail}});
}

}  // namespace

std::optional<std::string> DevBackendRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return std::nullopt;
}

DevBackend::DevBackend() = default;

DevBackend::~DevBackend() { stop(); }

bool DevBackend::start(int port) {
    if (server_) return false;
    server_ = std::make_unique<httplib::Server>();
    // One request per connection: no idle connection holds up stop().
    server_->set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    const std::string any = ".*";
    server_->Get(any, handler);
    server_->Post(any, handler);
    server_->Put(any, handler);
    server_->Patch(any, handler);
    server_->Delete(any, handler);
    server_->Options(any, handler);

    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                      : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server_->is_running()) {
        stop();
        return false;
    }
    return true;
}

void DevBackend::stop() {
    if (!server_) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string DevBackend::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

void DevBackend::enqueue(const std::string& path, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    scripts_[path].push_back(std::move(reply));
}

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
    if (seconds < 0) {
        stopped_.wait(lock, [&] { return stopping_; });
        return false;
    }
    return !stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_; });
}

void DevBackend::handle(const httplib::Request& req, httplib::Response& res) {
    DevBackendRequest r{req.method, req.path, {}, req.body};
    for (const auto& [name, value] : req.headers) {
        // The server adds its own notes on the connection; they were not sent.
        if (name != "LOCAL_ADDR" && name != "LOCAL_PORT" && name != "REMOTE_ADDR" && name != "REMOTE_PORT")
            r.headers.emplace_back(name, value);
    }
    std::optional<ScriptedReply> scripted;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(r);
        if (auto it = scripts_.find(req.path); it != scripts_.end() && !it->second.empty()) {
            scripted = std::move(it->second.front());
            it->second.pop_front();
        }
    }
    if (scripted)
        play(*scripted, res);
    else
        serveBuiltIn(r, res);
}

void DevBackend::play(const ScriptedReply& reply, httplib::Response& res) {
    if (reply.action == ScriptedReply::Action::Hang) {
        waitUnlessStopped(-1);
        res.status = 503;
        return;
    }
    if (reply.delay > 0 && !waitUnlessStopped(reply.delay)) {
        res.status = 503;
        return;
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    if (reply.action == ScriptedReply::Action::AbortAfterHeaders) {
        res.set_content_provider(reply.body.size() + 64, reply.contentType,
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    if (reply.pieceInterval > 0) {
        res.set_content_provider(
            reply.body.size(), reply.contentType,
            [this, reply](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0 && !waitUnlessStopped(reply.pieceInterval)) return false;
                auto n = std::min(std::max<std::size_t>(reply.pieceSize, 1), reply.body.size() - offset);
                return sink.write(reply.body.data() + offset, n);
            });
        return;
    }
    res.set_content(reply.body, reply.contentType);
}

void DevBackend::serveBuiltIn(const DevBackendRequest& req, httplib::Response& res) {
    if (req.path == "/api/v1/auth/access-token") {
        if (req.method != "GET") return sendDetail(res, 405, "Method Not Allowed");
        return serveToken(req, res);
    }
    if (req.path == "/api/v1/chat") {
        if (req.method != "POST") return sendDetail(res, 405, "Method Not Allowed");
        return serveChat(req, res);
    }
    if (req.path == "/remote-config" && req.method == "GET") return serveRemoteConfig(res);
    sendDetail(res, 404, "Not Found");
}

void DevBackend::serveToken(const DevBackendRequest& req, httplib::Response& res) {
    auto device = req.header("X-Device-Id");
    if (!device || device->empty()) return sendDetail(res, 400, "Missing X-Device-Id");
    std::string token;
    {
        std::lock_guard lock(mutex_);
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
        require = requireToken_;
        tokens = tokens_;
    }
    if (require) {
        auto auth = req.header("Authorization").value_or("");
        const std::string prefix = "Bearer ";
        bool known = auth.rfind(prefix, 0) == 0 &&
                     std::find(tokens.begin(), tokens.end(), auth.substr(prefix.size())) != tokens.end();
        if (!known) return sendDetail(res, 401, "Could not validate credentials");
    }
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array())
        return sendJson(res, 422, {{"detail", {{{"loc", {"body", "messages"}}, {"msg", "field required"}}}}});
    std::string model = body.value("model", "");
    // The content of each request kind comes from the prompt; for now an empty object.
    nlohmann::json envelope = {
        {"id", "chatcmpl-dev"},
        {"object", "chat.completion"},
        {"model", model},
        {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", "{}"}}}, {"finish_reason", "stop"}}}},
    };
    sendJson(res, 200, envelope);
}

void DevBackend::serveRemoteConfig(httplib::Response& res) {
    auto text = Bundle::main().readText("RemoteConfigDefaults.json");
    res.status = 200;
    res.set_content(text.value_or("{}"), "application/json");
}

}  // namespace vireloom
