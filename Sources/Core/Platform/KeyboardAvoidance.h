#pragma once

namespace vireloom {

// Stand-in for the keyboard-avoidance manager: Qt moves focus and scrolls fields itself, so this
// only holds the settings launch gives it.
struct KeyboardAvoidanceSettings {
    bool showsToolbar = true;
    bool enabled = false;
    bool resignsOnTouchOutside = false;
    double distanceFromField = 10;
    bool showsToolbarPlaceholder = true;
};

class KeyboardAvoidance {
public:
    static KeyboardAvoidanceSettings& shared();
};

}  // namespace vireloom
