#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

struct mpg123_handle_struct;

namespace vireloom {

// One libmpg123 handle reading one file: the library's start-up, the handle's options and lifetime,
// and a reader of our own whose reads can be made to fail from another thread, so that a long pass
// over the file (the header scan) ends soon after it is told to. The chapter decoder and the probe of
// downloaded audio both read through it. Apart from `interrupt`, one thread uses it at a time.
class Mpg123Handle {
public:
    struct Options {
        // The output to decode to: 16-bit samples at this rate and channel count. 0: the file's own.
        int rate = 0;
        int channels = 0;
        // Trim the encoder's delay and padding where the file says how much there is.
        bool gapless = false;
        // Bytes searched for the first frame header before the file counts as no audio (0: the
        // library's own limit).
        long resyncLimit = 0;
        // Keep an index of every frame read, however long the file, for seeks that need no reading
        // ahead; a seek past what the index covers jumps to an estimated place instead of reading
        // every frame up to it.
        bool seekIndex = false;
        // Decode a Xing, Info or LAME header frame as a frame of audio rather than take its frame count
        // and encoder delay: for a header whose count is not to be believed.
        bool ignoreInfoFrame = false;
    };

    // Opens the file; nothing, with the reason, when it cannot be read or the library cannot start.
    // Reads nothing of the audio yet.
    static std::unique_ptr<Mpg123Handle> open(const std::filesystem::path& file, const Options& options,
                                              std::string* error = nullptr);
    ~Mpg123Handle();
    Mpg123Handle(const Mpg123Handle&) = delete;
    Mpg123Handle& operator=(const Mpg123Handle&) = delete;

    mpg123_handle_struct* get() const { return mh_; }
    // Where the audio that starts with the frame at `firstFrame` ends: the file's size less the tags
    // after its last frame (an ID3v1 tag at the very end, as libmpg123 finds it; APE and Lyrics3v2 tags
    // before it, in either order). A tag is cut only where its own fields agree with the size it gives;
    // an APE tag whose footer's size does not lead to the header it announces is found by that header,
    // and a footer with no tag found is cut alone (its 32 bytes are no audio either way). The end of the
    // file is read once, from the end back as far as the tags go (its first 16 KiB into a buffer, the
    // rest mapped), and never more than its last 4 MiB, whatever the tags claim; each byte, APE item and
    // Lyrics3v2 field is looked at about once. Where the tags go on further back than that, the end is
    // where the frames end, found with a few small reads. -1 when the file cannot be read.
    long long audioEnd(long long firstFrame) const;
    // Every read from now on fails, so whatever the handle is doing returns soon. Any thread.
    void interrupt();
    bool interrupted() const { return interrupted_; }

    // The reads of files made through any handle on the calling thread so far, their bytes, and the
    // items of the tags at the end (APE items, Lyrics3v2 fields) looked at.
    struct Reads {
        long long calls = 0;
        long long bytes = 0;
        long long items = 0;
    };
    static Reads readsOnThisThreadForTesting();

    // Marks the reads to come as part of a long pass, which a test may hold.
    void setHoldable(bool holdable) { holdable_ = holdable; }
    // While on, reads of holdable handles wait (until it is off or they are interrupted): a test sees
    // what goes on while a long pass is under way, at a known point of it.
    static void holdForTesting(bool hold);
    // Holdable reads waiting now.
    static int heldForTesting();

private:
    Mpg123Handle(mpg123_handle_struct* mh, int fd);
    friend struct Mpg123Reader;

    mpg123_handle_struct* mh_;
    int fd_;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> holdable_{false};
};

}  // namespace vireloom
