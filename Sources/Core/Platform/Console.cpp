/*
 * Writes diagnostic lines to standard output and passes each one to the registered listeners. The
 * write and the listener table share one mutex.
 */
#include "Console.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace vireloom {

namespace {
std::mutex& consoleMutex() {
    static std::mutex m;
    return m;
}
std::map<int, std::function<void(const std::string&)>>& listeners() {
    static std::map<int, std::function<void(const std::string&)>> l;
    return l;
}
int nextId = 0;
}  // namespace

void Console::log(const std::string& line) {
    std::map<int, std::function<void(const std::string&)>> copy;
    {
        std::lock_guard lock(consoleMutex());
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        // The listeners are copied and then called after the lock is released, so a listener may
        // log, add or remove listeners without deadlock. A listener removed in the meantime may
        // still receive this line.
        copy = listeners();
    }
    for (auto& [id, l] : copy) l(line);
}

int Console::addListener(std::function<void(const std::string&)> listener) {
    std::lock_guard lock(consoleMutex());
    listeners()[nextId] = std::move(listener);
    // Ids count up from 0 and are never reused, so removing an old id never removes a newer
    // listener.
    return nextId++;
}

void Console::removeListener(int id) {
    std::lock_guard lock(consoleMutex());
    listeners().erase(id);
}

}  // namespace vireloom
