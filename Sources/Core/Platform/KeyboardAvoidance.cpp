/*
 * Gives the one process-wide KeyboardAvoidanceSettings, made with default values on first use.
 */
#include "KeyboardAvoidance.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

KeyboardAvoidanceSettings& KeyboardAvoidance::shared() {
    static auto& settings = *new SharedInstance<KeyboardAvoidanceSettings>();
    return *settings;
}

}  // namespace vireloom
