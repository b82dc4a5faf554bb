#pragma once
#include <memory>
#include <string>

namespace vireloom {

// What the core needs of the book player: the book it plays and a way to stop it (the state store),
// and the move to the next chapter at the end of a file (the audio player). The default plays
// nothing; the chapter playlist registers itself when first used.
class MiniPlayerControl {
public:
    virtual ~MiniPlayerControl() = default;
    virtual std::string idBook() const { return {}; }
    virtual void stopMiniPlayer() {}
    virtual void playNextChapter() {}

    static MiniPlayerControl& shared();
    static void setShared(std::shared_ptr<MiniPlayerControl> control);
};

}  // namespace vireloom
