/*
 * Gives the shared now-playing center, and edits its record by reading it, changing a copy and
 * writing it back, so each writer keeps the others' fields.
 */
#include "NowPlayingInfoCenter.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

NowPlayingInfoCenter& NowPlayingInfoCenter::shared() {
    static auto& center = *new SharedInstance<NowPlayingInfoCenter>();
    return *center;
}

void NowPlayingInfoCenter::merge(const std::function<void(NowPlayingInfo&)>& change) {
    NowPlayingInfo info = nowPlayingInfo.value().value_or(NowPlayingInfo{});
    change(info);
    nowPlayingInfo.accept(info);
}

}  // namespace vireloom
