#pragma once
#include <string>

namespace vireloom {

// The one audio output of the process (SDL2_mixer): 16-bit, asked for at 44.1 kHz stereo. Chapter
// audio is fed through the music hook, looping sounds play on mixer channels. Opened when something
// is about to play and closed a few seconds after the last sound stops, so a silent app keeps no
// audio thread (nor the sound server) awake.
class AudioDevice {
public:
    // Opens the output if it is closed; false with the reason when there is no usable device.
    static bool activate(std::string* error = nullptr);
    static bool isActive();
    // Closes the output `kIdleSeconds` from now (on the main scheduler) unless something plays then.
    // Called whenever a sound stops; opening arms it too, for an output opened but never used.
    static void releaseWhenSilent();
    // Stops every sound and closes the output now; the next activate() opens it again.
    static void deactivate();
    // The rate asked for at the next opening (0: the usual 44.1 kHz). A device may grant another:
    // tests ask for one to see that lengths stay true whatever the output runs at.
    static void setRequestedFrequency(int hertz);
    // What the output really runs at: a device may grant another rate or channel count than asked
    // for, and decoded audio comes in that form. While it is closed, what it last granted for the
    // rate asked for now (44100 and 2 before it has opened).
    static int frequency();
    static int channels();

    static constexpr double kIdleSeconds = 3.0;
};

}  // namespace vireloom
