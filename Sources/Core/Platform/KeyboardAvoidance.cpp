#include "KeyboardAvoidance.h"

namespace vireloom {

KeyboardAvoidanceSettings& KeyboardAvoidance::shared() {
    static KeyboardAvoidanceSettings settings;
    return settings;
}

}  // namespace vireloom
