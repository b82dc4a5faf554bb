#pragma once
#include <string>

namespace vireloom {

// The one audio output of the process (SDL2_mixer): 44.1 kHz, 16-bit stereo. Chapter audio is fed
// through the music hook, looping sounds play on mixer channels. Opened on first use and kept open.
class AudioDevice {
public:
    // Opens the output once; false with the reason when there is no usable device.
    static bool activate(std::string* error = nullptr);
    static bool isActive();
    static int frequency() { return 44100; }
    static int channels() { return 2; }
};

}  // namespace vireloom
