#pragma once
#include <optional>
#include <string>

namespace vireloom {

// What the lock screen shows for the item playing now. Every field is optional, as the player and
// the playlist each write their own keys into the same record.
struct NowPlayingInfo {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> artworkPath;  // a PNG file
    std::optional<double> artworkWidth;
    std::optional<double> artworkHeight;
    std::optional<double> playbackDuration;
    std::optional<double> elapsedPlaybackTime;
    std::optional<double> playbackRate;         // 0 paused, 1 playing
    std::optional<double> defaultPlaybackRate;  // the speed it plays at when playing

    bool operator==(const NowPlayingInfo&) const = default;
};

}  // namespace vireloom
