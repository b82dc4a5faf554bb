#include "TestEnvironment.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <random>

#include "Audio/AudioDevice.h"
#include "Audio/Mp3Decoder.h"
#include "Io/Bundle.h"
#include "Io/HttpClient.h"
#include "Network/ChatTransport.h"
#include "Platform/BrightnessProvider.h"
#include "Platform/Console.h"
#include "Platform/LaunchPause.h"
#include "Platform/ScreenMetrics.h"
#include "Platform/SharedInstanceRegistry.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "ViewModels/SearchViewModel.h"

namespace vireloom::test {

namespace fs = std::filesystem;

namespace {
struct Hooks {
    std::vector<std::function<void()>> start;
    std::vector<std::function<void()>> end;
    std::vector<std::function<void()>> finish;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

// Process-wide values that are not instances: back to what a fresh launch has.
void resetProcessValues() {
    loadMoreCount = 0;
    remoteConfigLoaded = false;
    currentChatRequest.cancel();
    currentChatRequest = HttpTask();
    lastApiError.reset();
    requestCancelledByUser = false;
    searchHistory.clear();
    setChatRequestTimeoutForTesting(0);
    forgetCurrentAttemptForTesting();
    HttpClient::setDeadlineCapForTesting(0);
    setBrightnessProvider(nullptr);
    ScreenMetrics::setSize(ScreenSize{});
    LaunchPause::setEnabled(false);
    Mp3Decoder::holdScansForTesting(false);
}

// Waits until `queue` has run everything given to it before this call.
bool drain(const SchedulerPtr& queue, double realTimeout) {
    if (!queue) return true;
    auto state = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto done = std::make_shared<bool>(false);
    queue->schedule([state, done] {
        std::lock_guard lock(state->first);
        *done = true;
        state->second.notify_all();
    });
    std::unique_lock lock(state->first);
    return state->second.wait_for(lock, std::chrono::duration<double>(realTimeout), [&] { return *done; });
}
}  // namespace

fs::path makeTempFolder(const std::string& prefix) {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        fs::path p = fs::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

fs::path usePrivateResources() {
    const fs::path copy = makeTempFolder("vireloom-resources");
    fs::copy(Bundle::main().resourcesDir(), copy, fs::copy_options::recursive);
    Bundle::setMainForTesting(copy);
    return copy;
}

void TestEnvironment::addHooks(std::function<void()> start, std::function<void()> end, std::function<void()> finish) {
    if (start) hooks().start.push_back(std::move(start));
    if (end) hooks().end.push_back(std::move(end));
    if (finish) hooks().finish.push_back(std::move(finish));
}

namespace {

// Worlds nest: a test's own TestEnvironment starts a new world inside the one that the test main
// gave it. What an inner world replaces stays alive until the outermost one ends, after the test's
// own objects (screens, windows, fixtures) are gone.
struct WorldStack {
    int depth = 0;
    std::vector<std::shared_ptr<void>> retired;  // instances, in the order they may die
    std::vector<fs::path> homes;
    std::vector<std::shared_ptr<VirtualTimeScheduler>> schedulers;  // every world's main scheduler
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;  // VIRELOOM_* at the start
    std::optional<std::string> tmpdir;                                              // TMPDIR at the start
};

WorldStack& worlds() {
    static WorldStack w;
    return w;
}

std::vector<std::pair<std::string, std::optional<std::string>>> appEnvironment() {
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        if (!entry.starts_with("VIRELOOM_")) continue;
        auto eq = entry.find('=');
        out.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return out;
}

// Puts the VIRELOOM_* variables back as they were: tests point the app at their own servers.
void restoreEnvironment(const std::vector<std::pair<std::string, std::optional<std::string>>>& saved) {
    for (auto& [name, value] : appEnvironment()) {
        bool kept = false;
        for (auto& [savedName, savedValue] : saved) kept = kept || savedName == name;
        if (!kept) ::unsetenv(name.c_str());
    }
    for (auto& [name, value] : saved) ::setenv(name.c_str(), value->c_str(), 1);
}

void retireInstances() {
    auto instances = SharedInstanceRegistry::detachAllForTesting();
    for (auto& instance : instances) worlds().retired.push_back(std::move(instance));
}
}  // namespace

TestEnvironment::TestEnvironment(double start) {
    WorldStack& w = worlds();
    if (w.depth++ == 0) {
        w.environment = appEnvironment();
        const char* tmp = std::getenv("TMPDIR");
        w.tmpdir = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    }
    // Whatever an enclosing world made belongs to its folder: start from nothing.
    retireInstances();
    AudioDevice::deactivate();
    AudioDevice::setRequestedFrequency(0);
    home = makeTempFolder("vireloom-test");
    w.homes.push_back(home);
    ::setenv("VIRELOOM_HOME", home.c_str(), 1);
    // Temporary files too stay within the test: tests that look for leftovers see only their own.
    fs::create_directory(home / "tmp");
    // Open to every user, as the system's own: a test that drops to an ordinary file-system user keeps it.
    fs::permissions(home / "tmp", fs::perms::all | fs::perms::sticky_bit);
    ::setenv("TMPDIR", (home / "tmp").c_str(), 1);
    scheduler = std::make_shared<VirtualTimeScheduler>(start);
    w.schedulers.push_back(scheduler);
    setAppClock(scheduler);
    setSharedSchedulers(makeSharedSchedulers(scheduler));
    resetProcessValues();
    for (auto& hook : hooks().start) hook();
}

void TestEnvironment::drainQueues(double realTimeout) {
    const SharedSchedulers set = sharedSchedulers();
    drain(set.background, realTimeout);
    drain(set.utility, realTimeout);
    drain(set.userInteractive, realTimeout);
    drain(set.storeReader, realTimeout);
}

bool TestEnvironment::settle(double realTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
    auto left = [&] { return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count(); };
    while (left() > 0) {
        if (!runUntil([] { return HttpClient::unfinishedRequests() == 0; }, left())) return false;
        drainQueues(left());
        if (HttpClient::unfinishedRequests() == 0 && !scheduler->hasWorkDue()) return true;
    }
    return false;
}

bool TestEnvironment::settleQueues(double realTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
    auto left = [&] { return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count(); };
    while (left() > 0) {
        drainQueues(left());
        if (!scheduler->hasWorkDue()) return true;
        scheduler->runPending();
    }
    return false;
}

TestEnvironment::~TestEnvironment() {
    WorldStack& w = worlds();
    if (--w.depth > 0) return;  // the outermost world ends it all
    for (auto& hook : hooks().end) hook();
    // Work in flight finishes before the instances it may reach go away; then they die, latest
    // made first, and so do those that a destructor made again.
    drainQueues();
    for (;;) {
        retireInstances();
        if (w.retired.empty()) break;
        auto instances = std::move(w.retired);
        w.retired.clear();
        for (auto& instance : instances) instance.reset();
        drainQueues();
    }
    for (auto& hook : hooks().finish) hook();
    // Timers and deliveries still waiting in virtual time never run: they go, with what they hold
    // (which often holds the scheduler back), and so does what their going hands to the queues.
    for (int round = 0; round < 2; ++round) {
        for (auto& s : w.schedulers) s->discardPending();
        drainQueues();
    }
    w.schedulers.clear();
    AudioDevice::deactivate();
    AudioDevice::setRequestedFrequency(0);
    releaseRetiredSchedulersForTesting();
    resetProcessValues();
    Bundle::setMainForTesting(std::nullopt);
    restoreEnvironment(w.environment);
    if (w.tmpdir) ::setenv("TMPDIR", w.tmpdir->c_str(), 1);
    else ::unsetenv("TMPDIR");
    for (auto& folder : w.homes) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    w.homes.clear();
}

ConsoleCapture::ConsoleCapture() {
    id_ = Console::addListener([this](const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

ConsoleCapture::~ConsoleCapture() { Console::removeListener(id_); }

std::vector<std::string> ConsoleCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::string ConsoleCapture::text() const {
    std::string out;
    for (auto& l : lines()) out += l + "\n";
    return out;
}

bool ConsoleCapture::contains(const std::string& needle) const { return text().find(needle) != std::string::npos; }

}  // namespace vireloom::test
