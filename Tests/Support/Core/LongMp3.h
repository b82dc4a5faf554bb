#pragma once
#include <filesystem>

namespace vireloom::test {

// Writes an MP3 of about `minutes` minutes to `file` by repeating the audio frames of a bundled chapter
// (its tags and header frame left out, so a decoder has to find the length by itself). Returns the
// length written in seconds, 0 when the sample cannot be read.
double writeLongMp3(const std::filesystem::path& file, double minutes);

}  // namespace vireloom::test
