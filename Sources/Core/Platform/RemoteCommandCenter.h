#pragma once
#include <functional>
#include <vector>

#include "SharedInstance.h"

namespace vireloom {

// One lock-screen command: the handlers the app installed, run in order when the command arrives.
class RemoteCommand {
public:
    void addTarget(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
    void removeAllTargets() { handlers_.clear(); }
    bool hasTargets() const { return !handlers_.empty(); }
    std::size_t targetCount() const { return handlers_.size(); }
    // False when no handler is installed.
    bool perform() const {
        if (handlers_.empty()) return false;
        const auto copy = handlers_;  // a handler may change the list
        for (const auto& h : copy) h();
        return true;
    }

private:
    std::vector<std::function<void()>> handlers_;
};

// The commands the lock screen (MPRIS) sends to the app. Main thread only.
class RemoteCommandCenter {
public:
    static RemoteCommandCenter& shared() {
        static auto& center = *new SharedInstance<RemoteCommandCenter>();
        return *center;
    }
    RemoteCommand playCommand;
    RemoteCommand pauseCommand;
    RemoteCommand stopCommand;
    RemoteCommand nextTrackCommand;
    RemoteCommand previousTrackCommand;
};

}  // namespace vireloom
