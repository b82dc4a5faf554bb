#pragma once

namespace vireloom {

// Launch blocks the main thread for one second before anything is shown. Tests switch it off.
class LaunchPause {
public:
    static void block();
    static void setEnabled(bool enabled);
    static bool isEnabled();
};

}  // namespace vireloom
