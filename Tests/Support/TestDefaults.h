#pragma once
#include <cstdlib>

// Headless defaults for every test process, unless the caller set them: offscreen Qt, silent audio,
// the source tree's resources and the build folder's screenshots; no link ever reaches the desktop
// and saved pictures land in the build folder, never in a person's own Pictures.
inline void applyTestDefaults() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("VIRELOOM_RESOURCES", VIRELOOM_SOURCE_DIR "/Resources", 0);
    ::setenv("VIRELOOM_SCREENSHOTS", VIRELOOM_BINARY_DIR "/screenshots", 0);
    ::setenv("VIRELOOM_NO_DESKTOP_OPEN", "1", 0);
    ::setenv("VIRELOOM_PICTURES_DIR", VIRELOOM_BINARY_DIR "/test-pictures", 0);
}
