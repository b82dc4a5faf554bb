#pragma once
#include <functional>
#include <optional>

#include "NowPlayingInfo.h"
#include "Rx/Relays.h"

namespace vireloom {

// The now-playing record of the process (the lock screen's source). The desktop adaptor (MPRIS on
// the session bus) observes `nowPlayingInfo`; the player and the playlist write it.
class NowPlayingInfoCenter {
public:
    static NowPlayingInfoCenter& shared();

    BehaviorRelay<std::optional<NowPlayingInfo>> nowPlayingInfo{std::nullopt};
    // The player jumped to a new position (seconds) on its own: clients that follow the position by
    // the clock are told.
    PublishRelay<double> seeked;

    // Reads the current record (an empty one when there is none), lets `change` edit it, writes it back.
    void merge(const std::function<void(NowPlayingInfo&)>& change);
};

}  // namespace vireloom
