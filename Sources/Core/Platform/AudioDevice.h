#pragma once
#include <string>

namespace vireloom {

// The one audio output of the process (SDL2_mixer): 16-bit, asked for at 44.1 kHz stereo. Chapter
// audio is fed through the music hook, looping sounds play on mixer channels. Opened on first use
// and kept open while the app runs.
class AudioDevice {
public:
    // Opens the output once; false with the reason when there is no usable device.
    static bool activate(std::string* error = nullptr);
    static bool isActive();
    // Stops every sound and closes the output; the next activate() opens it again. Tests close it
    // between tests, so each starts with a silent, freshly opened device.
    static void deactivate();
    // The rate asked for at the next opening (0: the usual 44.1 kHz). A device may grant another:
    // tests ask for one to see that lengths stay true whatever the output runs at.
    static void setRequestedFrequency(int hertz);
    // What the output really runs at: a device may grant another rate or channel count than asked
    // for, and decoded audio comes in that form. 44100 and 2 until it is open.
    static int frequency();
    static int channels();
};

}  // namespace vireloom
