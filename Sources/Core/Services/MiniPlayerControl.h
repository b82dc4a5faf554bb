#pragma once
#include <memory>
#include <string>

namespace vireloom {

// What the core needs of the mini player: the book it plays and a way to stop it (the state store),
// and the move to the next chapter at the end of a file (the chapter player). The core's default
// plays nothing; the UI's mini player registers itself.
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
