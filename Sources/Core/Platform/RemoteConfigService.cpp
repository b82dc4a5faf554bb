#include "RemoteConfigService.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "AppConfig.h"
#include "Io/AppPaths.h"
#include "Io/Bundle.h"
#include "Io/JsonText.h"
#include "Platform/SharedInstance.h"
#include "RemoteConfigFileSource.h"
#include "RemoteConfigHttpSource.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::string>;

namespace {

const char* kDomain = "RemoteConfigErrorDomain";

// Strings are the value's text; anything else is kept exactly as the document wrote it.
std::optional<Values> parseDocument(const std::string& text, AppError& error) {
    auto members = JsonText::objectMembers(text);
    if (!members) {
        error = {kDomain, 8002, "The configuration document is not a JSON object."};
        return std::nullopt;
    }
    Values values;
    for (auto& [key, raw] : *members) {
        auto text = raw.front() == '"' ? nlohmann::json::parse(raw, nullptr, false) : nlohmann::json();
        values[key] = text.is_string() ? text.get<std::string>() : std::move(raw);
    }
    return values;
}

fs::path storeFile() { return AppPaths::dataFolder() / "remote_config.json"; }

// Last activated values and the last fetch, kept across launches (owner-only: it holds keys). Written
// whole to a temporary file first; a write that fails (a full disk) leaves the kept file as it was
// and no temporary file behind.
void save(const Values& active, const std::optional<Values>& fetched, double fetchTime) {
    nlohmann::json doc;
    doc["active"] = active;
    if (fetched) doc["fetched"] = *fetched;
    doc["fetchTime"] = fetchTime;
    const std::string text = doc.dump();
    fs::path tmp = storeFile();
    tmp += ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool written = ::fchmod(fd, 0600) == 0;
    for (std::size_t at = 0; written && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) at += static_cast<std::size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    std::error_code ec;
    if (written) fs::rename(tmp, storeFile(), ec);
    if (!written || ec) fs::remove(tmp, ec);
}

}  // namespace

bool RemoteConfigValue::boolValue() const {
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t == "true" || t == "1" || t == "yes" || t == "on";
}

struct RemoteConfigService::State {
    std::shared_ptr<RemoteConfigSource> source;
    mutable std::mutex mutex;
    RemoteConfigSettings settings;
    Values active;
    bool hasActive = false;
    Values defaults;
    std::optional<Values> fetched;
    double fetchTime = 0;
    // The fetches reading the source now, and the text the last successful one read: a listener added
    // meanwhile starts from that document rather than reading the source again at once.
    int fetchesReading = 0;
    std::optional<std::string> fetchedText;
    Disposable lifetime;
};

RemoteConfigService::RemoteConfigService(std::shared_ptr<RemoteConfigSource> source) : state_(std::make_shared<State>()) {
    state_->source = std::move(source);
    std::ifstream in(storeFile(), std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    auto doc = JsonText::parse(ss.str());
    if (!doc.is_object()) return;
    try {
        if (doc.contains("active")) {
            state_->active = doc["active"].get<Values>();
            state_->hasActive = true;
        }
        if (doc.contains("fetched")) state_->fetched = doc["fetched"].get<Values>();
        state_->fetchTime = doc.value("fetchTime", 0.0);
    } catch (const nlohmann::json::exception&) {
        state_->active.clear();
        state_->hasActive = false;
        state_->fetched.reset();
    }
}

RemoteConfigService::~RemoteConfigService() { state_->lifetime.dispose(); }

namespace {
SharedInstance<RemoteConfigService>& sharedSlot() {
    static auto& slot =
        *new SharedInstance<RemoteConfigService>([] { return std::make_shared<RemoteConfigService>(RemoteConfigService::defaultSource()); });
    return slot;
}
}  // namespace

std::shared_ptr<RemoteConfigSource> RemoteConfigService::defaultSource() {
    const Bundle& bundle = Bundle::main();
    std::string url = AppConfig::remoteConfigURL(bundle);
    if (!url.empty()) return std::make_shared<RemoteConfigHttpSource>(url);
    std::string file = AppConfig::remoteConfigFile(bundle);
    if (!file.empty()) return std::make_shared<RemoteConfigFileSource>(file);
    return std::make_shared<RemoteConfigFileSource>(bundle.resourcesDir() / "RemoteConfigDefaults.json");
}

RemoteConfigService& RemoteConfigService::shared() { return *sharedSlot(); }

void RemoteConfigService::setShared(std::shared_ptr<RemoteConfigService> service) {
    // The previous one stays alive until the world is reset: managers may still hold it.
    SharedInstanceRegistry::made([previous = sharedSlot().take()] { return previous; });
    sharedSlot().set(std::move(service));
}

void RemoteConfigService::setConfigSettings(const RemoteConfigSettings& settings) {
    std::lock_guard lock(state_->mutex);
    state_->settings = settings;
}

RemoteConfigSettings RemoteConfigService::configSettings() const {
    std::lock_guard lock(state_->mutex);
    return state_->settings;
}

void RemoteConfigService::fetch(double expirationDuration,
                                std::function<void(RemoteConfigFetchStatus, std::optional<AppError>)> completion) {
    auto st = state_;
    auto main = sharedSchedulers().main;
    const double now = appClock().now();
    {
        // Values fetched within the expiry are served again, unless the minimum interval is 0.
        std::lock_guard lock(st->mutex);
        if (st->settings.minimumFetchInterval > 0 && st->fetched && now - st->fetchTime < expirationDuration) {
            main->schedule([completion] { completion(RemoteConfigFetchStatus::success, std::nullopt); });
            return;
        }
    }
    {
        std::lock_guard lock(st->mutex);
        ++st->fetchesReading;
    }
    // The source is asked from the utility queue, which it holds only while it reads; an HTTP source
    // answers there when its reply is in.
    sharedSchedulers().utility->schedule([st, main, completion, now] {
        st->source->load([st, main, completion, now](std::optional<std::string> text, AppError error) {
            std::optional<Values> values;
            if (text) values = parseDocument(*text, error);
            {
                std::lock_guard lock(st->mutex);
                --st->fetchesReading;
                if (values) st->fetchedText = std::move(text);
            }
            main->schedule([st, completion, values, error, now] {
                if (!values) {
                    completion(RemoteConfigFetchStatus::failure, error);
                    return;
                }
                {
                    std::lock_guard lock(st->mutex);
                    st->fetched = values;
                    st->fetchTime = now;
                    save(st->active, st->fetched, st->fetchTime);
                }
                completion(RemoteConfigFetchStatus::success, std::nullopt);
            });
        });
    });
}

void RemoteConfigService::activate(std::function<void(bool, std::optional<AppError>)> completion) {
    auto st = state_;
    sharedSchedulers().main->schedule([st, completion] {
        bool changed = false;
        {
            std::lock_guard lock(st->mutex);
            if (st->fetched) {
                changed = !st->hasActive || *st->fetched != st->active;
                st->active = *st->fetched;
                st->hasActive = true;
                save(st->active, st->fetched, st->fetchTime);
            }
        }
        completion(changed, std::nullopt);
    });
}

Disposable RemoteConfigService::addOnConfigUpdateListener(std::function<void(std::optional<AppError>)> callback) {
    auto st = state_;
    auto main = sharedSchedulers().main;
    auto utility = sharedSchedulers().utility;
    Disposable registration;
    st->lifetime.add(registration);
    // Each poll reads the source off the main thread; a new document is fetched and reported. The
    // text last read is kept on the utility queue, where the reads are: a document read again unchanged
    // is not parsed again. The next poll is timed from the handling of this one's answer. The first
    // document seen is the baseline, not a change: the one a fetch read, when there is one, else the
    // first poll's.
    auto lastSeen = std::make_shared<std::optional<std::string>>();
    auto timer = std::make_shared<Disposable>();
    registration.add([timer] { timer->dispose(); });
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weakPoll = poll;
    *poll = [st, main, utility, callback, registration, lastSeen, weakPoll, timer] {
        if (registration.isDisposed()) return;
        utility->schedule([st, main, callback, registration, lastSeen, weakPoll, timer] {
            st->source->load([st, main, callback, registration, lastSeen, weakPoll, timer](std::optional<std::string> text,
                                                                                          AppError error) {
                if (!lastSeen->has_value()) {
                    std::lock_guard lock(st->mutex);
                    *lastSeen = st->fetchedText;
                }
                // A new document parsed, after a first one: what the main thread hands on.
                std::optional<Values> values;
                if (text && *lastSeen != text) {
                    if (auto parsed = parseDocument(*text, error)) {
                        if (lastSeen->has_value()) values = std::move(parsed);  // the first one is the baseline
                        *lastSeen = std::move(text);
                    }
                }
                main->schedule([st, main, callback, registration, weakPoll, timer, values = std::move(values)] {
                    if (registration.isDisposed()) return;
                    if (values) {
                        {
                            std::lock_guard lock(st->mutex);
                            st->fetched = values;
                        }
                        callback(std::nullopt);
                    }
                    if (auto p = weakPoll.lock()) *timer = main->scheduleAfter(st->source->pollInterval(), *p);
                });
            });
        });
    };
    registration.add([poll] {});  // the poll loop lives as long as the registration
    // A fetch that has read the source, or is reading it, gives the baseline: the first poll waits a
    // whole interval, so a launch reads the document once, not twice at the same moment.
    bool fetchGivesBaseline = false;
    {
        std::lock_guard lock(st->mutex);
        fetchGivesBaseline = st->fetchesReading > 0 || st->fetchedText.has_value();
    }
    if (fetchGivesBaseline) *timer = main->scheduleAfter(st->source->pollInterval(), *poll);
    else (*poll)();
    return registration;
}

void RemoteConfigService::setDefaults(const std::string& documentText) {
    AppError error;
    auto values = parseDocument(documentText, error);
    std::lock_guard lock(state_->mutex);
    state_->defaults = values ? std::move(*values) : Values{};
}

RemoteConfigValue RemoteConfigService::configValue(const std::string& key) const {
    std::lock_guard lock(state_->mutex);
    const Values& values = state_->hasActive ? state_->active : state_->defaults;
    auto it = values.find(key);
    return RemoteConfigValue{it == values.end() ? std::string() : it->second};
}

bool RemoteConfigService::hasActiveValues() const {
    std::lock_guard lock(state_->mutex);
    return state_->hasActive;
}

}  // namespace vireloom
