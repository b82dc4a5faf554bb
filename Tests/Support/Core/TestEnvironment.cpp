#include "TestEnvironment.h"

#include <cstdlib>
#include <random>

#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Platform/SharedSchedulers.h"
#include "Services/UserDefaultService.h"

namespace vireloom::test {

namespace fs = std::filesystem;

fs::path makeTempFolder(const std::string& prefix) {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        fs::path p = fs::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TestEnvironment::TestEnvironment(double start) {
    home = makeTempFolder("vireloom-test");
    ::setenv("VIRELOOM_HOME", home.c_str(), 1);
    scheduler = std::make_shared<VirtualTimeScheduler>(start);
    setAppClock(scheduler);
    setSharedSchedulers(makeSharedSchedulers(scheduler));
    UserDefaultService::resetSharedForTesting();
}

TestEnvironment::~TestEnvironment() {
    std::error_code ec;
    fs::remove_all(home, ec);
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
