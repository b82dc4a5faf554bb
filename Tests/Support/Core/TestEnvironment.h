#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/VirtualTimeScheduler.h"

namespace vireloom::test {

// A fresh data folder (VIRELOOM_HOME) and virtual time for one test: the virtual scheduler is the
// main scheduler and the clock; background, utility and userInteractive are real serial queues.
class TestEnvironment {
public:
    explicit TestEnvironment(double start = 1'700'000'000.0);
    ~TestEnvironment();

    std::shared_ptr<VirtualTimeScheduler> scheduler;
    std::filesystem::path home;

    void advance(double seconds) { scheduler->advanceBy(seconds); }
    bool runUntil(const std::function<bool()>& done, double realTimeout = 10.0) {
        return scheduler->runUntil(done, realTimeout);
    }
};

// Collects console lines while alive.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::vector<std::string> lines() const;
    std::string text() const;
    bool contains(const std::string& needle) const;

private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A new empty temporary folder.
std::filesystem::path makeTempFolder(const std::string& prefix);

}  // namespace vireloom::test
