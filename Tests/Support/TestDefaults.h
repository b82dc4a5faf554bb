#pragma once
#include <cstdlib>

// Headless defaults for every test process, unless the caller set them: offscreen Qt, silent audio,
// the source tree's resources and the build folder's screenshots.
inline void applyTestDefaults() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("VIRELOOM_RESOURCES", VIRELOOM_SOURCE_DIR "/Resources", 0);
    ::setenv("VIRELOOM_SCREENSHOTS", VIRELOOM_BINARY_DIR "/screenshots", 0);
}
