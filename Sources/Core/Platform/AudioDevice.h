#pragma once
#include <string>

namespace vireloom {

// The one audio output of the process (SDL2_mixer): 16-bit, asked for at 44.1 kHz stereo. Chapter
// audio is fed through the music hook, looping sounds play on mixer channels. Opened on first use
// and kept open.
class AudioDevice {
public:
    // Opens the output once; false with the reason when there is no usable device.
    static bool activate(std::string* error = nullptr);
    static bool isActive();
    // What the output really runs at: a device may grant another rate or channel count than asked
    // for, and decoded audio comes in that form. 44100 and 2 until it is open.
    static int frequency();
    static int channels();
};

}  // namespace vireloom
