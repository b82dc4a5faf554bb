#include "Mpg123Handle.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vireloom {

namespace {
std::mutex holdLock;
std::condition_variable holdChanged;
bool holding = false;
int held = 0;
thread_local Mpg123Handle::Reads readsOnThisThread;
}  // namespace

// The reader libmpg123 calls for bytes of the file.
struct Mpg123Reader {
    static void waitWhileHeld(const Mpg123Handle& h) {
        std::unique_lock lock(holdLock);
        if (!holding || h.interrupted_) return;
        ++held;
        holdChanged.notify_all();
        holdChanged.wait(lock, [&] { return !holding || h.interrupted_; });
        --held;
    }
    static mpg123_ssize_t read(void* self, void* buffer, size_t bytes) {
        auto* h = static_cast<Mpg123Handle*>(self);
        if (h->holdable_.load(std::memory_order_relaxed)) waitWhileHeld(*h);
        if (h->interrupted_) {
            errno = ECANCELED;
            return -1;
        }
        for (;;) {
            const ssize_t got = ::read(h->fd_, buffer, bytes);
            if (got > 0) {
                ++readsOnThisThread.calls;
                readsOnThisThread.bytes += got;
            }
            if (got >= 0 || errno != EINTR) return got;
        }
    }
    static off_t seek(void* self, off_t offset, int whence) {
        return ::lseek(static_cast<Mpg123Handle*>(self)->fd_, offset, whence);
    }
};

namespace {
bool libraryStarted() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
    return ok;
}
}  // namespace

std::unique_ptr<Mpg123Handle> Mpg123Handle::open(const std::filesystem::path& file, const Options& options,
                                                 std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Mpg123Handle> {
        if (error) *error = why;
        return nullptr;
    };
    if (!libraryStarted()) return fail("The MP3 decoder could not start.");
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return fail(mpg123_plain_strerror(err));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        mpg123_delete(mh);
        return fail("The file cannot be read.");
    }
    // From here the handle closes both.
    std::unique_ptr<Mpg123Handle> handle(new Mpg123Handle(mh, fd));
    // Nothing here reads the tags: an ID3v2 tag is read past rather than into memory, whatever size it
    // claims, and the length it may give is not taken.
    long flags = MPG123_QUIET | MPG123_SKIP_ID3V2;
    if (options.gapless) flags |= MPG123_GAPLESS;
    if (options.ignoreInfoFrame) flags |= MPG123_IGNORE_INFOFRAME;
    if (options.seekIndex) flags |= MPG123_FUZZY;
    mpg123_param(mh, MPG123_ADD_FLAGS, flags, 0);
    if (options.resyncLimit > 0) mpg123_param(mh, MPG123_RESYNC_LIMIT, options.resyncLimit, 0);
    // A negative size: an index that grows by that many entries whenever it is full.
    if (options.seekIndex) mpg123_param(mh, MPG123_INDEX_SIZE, -1000, 0);
    if (options.rate > 0) {
        mpg123_format_none(mh);
        const int layout = options.channels == 1 ? MPG123_MONO : MPG123_STEREO;
        if (mpg123_format(mh, options.rate, layout, MPG123_ENC_SIGNED_16) != MPG123_OK)
            return fail(mpg123_strerror(mh));
    }
    if (mpg123_replace_reader_handle(mh, Mpg123Reader::read, Mpg123Reader::seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, handle.get()) != MPG123_OK)
        return fail(mpg123_strerror(mh));
    return handle;
}

Mpg123Handle::Mpg123Handle(mpg123_handle* mh, int fd) : mh_(mh), fd_(fd) {}

namespace {

// Bytes [from, from + size) of the file; false when they are not all there.
bool readAt(int fd, long long from, void* into, std::size_t size) {
    if (from < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, static_cast<char*>(into) + done, size - done, static_cast<off_t>(from) +
                                                                                      static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        ++readsOnThisThread.calls;
        readsOnThisThread.bytes += got;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

constexpr long long kFirstTailRead = 16 * 1024;  // holds the tags of nearly every file at once
constexpr long long kTailLimit = 4 << 20;        // no byte further than this from the end is read

// The end of a file, read from the end backwards as far as it is asked for, in steps that each at least
// double what is held, and never further than `kTailLimit` from the end. The first step (which holds
// the tags of nearly every file) is read into a buffer of its size; past it, the part of the file that
// may be read is mapped once and the pages asked for come straight from the file's cache, so no byte is
// copied and no fresh memory is filled, however long the tags. (Chapter files are written whole and
// renamed into place, so none shrinks under the map.) Where it cannot be mapped, that part is read into
// one buffer of its size, each byte once.
class TailBytes {
public:
    TailBytes(int fd, long long size)
        : fd_(fd), size_(size), start_(size), floor_(std::max(0LL, size - kTailLimit)), base_(size) {}
    ~TailBytes() {
        if (map_) ::munmap(map_, mapSize_);
    }
    TailBytes(const TailBytes&) = delete;
    TailBytes& operator=(const TailBytes&) = delete;

    // Whether bytes [from, size) are held, reading what is not yet. Bytes of the file further from the
    // end than may be read are not, and that they were asked for is kept (`askedBelowFloor`).
    bool reach(long long from) { return from >= start_ || readFrom(from); }
    long long start() const { return start_; }
    long long end() const { return size_; }
    long long floor() const { return floor_; }
    bool askedBelowFloor() const { return askedBelowFloor_; }
    // A held byte.
    const unsigned char* at(long long offset) const { return bytes_ + (offset - base_); }

private:
    bool readFrom(long long from) {
        if (from < floor_) {
            askedBelowFloor_ = askedBelowFloor_ || from >= 0;
            return false;
        }
        const long long held = size_ - start_;
        const long long newStart = std::max(floor_, std::min(from, size_ - std::max(kFirstTailRead, 2 * held)));
        if (newStart < base_) {
            if (newStart >= size_ - kFirstTailRead) {
                buffer_ = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(size_ - newStart));
                bytes_ = buffer_.get();
                base_ = newStart;
            } else if (!mapFromFloor()) {
                auto all = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(size_ - floor_));
                if (held > 0) std::copy(at(start_), at(size_), all.get() + (start_ - floor_));
                buffer_ = std::move(all);
                bytes_ = buffer_.get();
                base_ = floor_;
            }
        }
        if (map_) {
            ++readsOnThisThread.calls;
            readsOnThisThread.bytes += start_ - newStart;
        } else if (!readAt(fd_, newStart, buffer_.get() + (newStart - base_),
                           static_cast<std::size_t>(start_ - newStart))) {
            return false;
        }
        start_ = newStart;
        return true;
    }
    // Maps the file from the page that holds the first byte that may be read to the end.
    bool mapFromFloor() {
        const long page = ::sysconf(_SC_PAGESIZE);
        const long long from = page > 0 ? floor_ - floor_ % page : 0;
        void* map = ::mmap(nullptr, static_cast<std::size_t>(size_ - from), PROT_READ, MAP_PRIVATE, fd_,
                           static_cast<off_t>(from));
        if (map == MAP_FAILED) return false;
        map_ = map;
        mapSize_ = static_cast<std::size_t>(size_ - from);
        bytes_ = static_cast<const unsigned char*>(map);
        base_ = from;
        buffer_.reset();
        return true;
    }

    int fd_;
    long long size_;
    long long start_;  // the first byte held
    long long floor_;  // the first byte that may be read
    long long base_;   // the byte at `bytes_`
    const unsigned char* bytes_ = nullptr;
    std::unique_ptr<unsigned char[]> buffer_;
    void* map_ = nullptr;
    std::size_t mapSize_ = 0;
    bool askedBelowFloor_ = false;
};

// Whether a chain of fields, each of which gives where the next one starts (the items of an APE tag,
// the fields of a Lyrics3v2 tag), ends exactly at a tag's footer or trailer, whose first bytes cannot
// start a field: a chain either stops there or passes it. Tags are asked about from the end of the file
// back, each ending no later than the one before, and a chain is followed only until it stops or
// reaches the place asked about. A chain that misses keeps every 32nd place it went through, with where
// it stopped and after how many fields, and a later chain that comes to one of those goes on from
// there; a chain that ends where asked lies inside its tag, which every later chain stops before. So
// each place is looked at about once, however many footers point into the same items.
class FieldChains {
public:
    // Whether `count` fields (any number: -1) from `from` end exactly at `end`; `next` gives the place
    // after the field at a place, or -1 where none starts.
    template <typename Next>
    bool endAt(long long from, long long count, long long end, Next next) {
        kept_.clear();
        long long passed = 0;  // fields gone through
        Stop stop{from, 0};
        for (long long at = from;; ++passed) {
            if (at >= end) {
                stop = {at, 0};
                break;
            }
            if (auto known = stops_.find(at); known != stops_.end()) {
                stop = known->second;
                break;
            }
            const long long after = next(at);
            if (after < 0) {
                stop = {at, 0};
                break;
            }
            if (passed % kKeepEvery == 0) kept_.push_back(at);
            at = after;
        }
        const bool ends = stop.at == end && (count < 0 || stop.fields + passed == count);
        if (!ends)
            for (std::size_t i = 0; i < kept_.size(); ++i)
                stops_[kept_[i]] = {stop.at, stop.fields + passed - static_cast<long long>(i) * kKeepEvery};
        return ends;
    }

private:
    struct Stop {
        long long at;      // where the chain stopped
        long long fields;  // how many fields it went through to get there
    };
    static constexpr long long kKeepEvery = 32;
    std::unordered_map<long long, Stop> stops_;
    std::vector<long long> kept_;  // every `kKeepEvery`th place of the chain followed now
};

std::uint32_t littleEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// An APE tag: its items, then a 32-byte footer ("APETAGEX", then the version (1000 or 2000), the size of
// the items and the footer, the item count and flags, all little-endian, then 8 reserved bytes); where
// the flags say so, a header with the same fields comes before the items.
constexpr char kApe[] = "APETAGEX";
constexpr std::uint32_t kHasHeader = 1u << 31;
constexpr std::uint32_t kIsHeader = 1u << 29;
// The least an item takes: value size, flags, a key of two characters and its terminating zero.
constexpr std::uint32_t kSmallestItem = 4 + 4 + 2 + 1;

struct ApeFields {
    std::uint32_t version = 0;
    std::uint32_t size = 0;  // the items and the footer
    std::uint32_t count = 0;
    std::uint32_t flags = 0;
};

bool apeFields(const unsigned char* p, ApeFields& out) {
    if (std::memcmp(p, kApe, 8) != 0) return false;
    out = {littleEndian(p + 8), littleEndian(p + 12), littleEndian(p + 16), littleEndian(p + 20)};
    return out.version == 1000 || out.version == 2000;
}

// Where the APE item at a held place ends, within the tail; -1 where none starts there: a value size,
// flags, a key of 2 to 255 printable ASCII characters and its terminating zero, then the value. (A
// footer's "APET" read as a value size is larger than any tail that is read.)
long long apeItemEnd(const TailBytes& tail, long long at) {
    ++readsOnThisThread.items;
    const long long room = tail.end() - at;
    if (room < kSmallestItem) return -1;
    const long long valueSize = littleEndian(tail.at(at));
    if (valueSize > room - kSmallestItem) return -1;
    const unsigned char* key = tail.at(at + 8);
    const auto* zero =
        static_cast<const unsigned char*>(std::memchr(key, 0, static_cast<std::size_t>(std::min(256LL, room - 8))));
    if (!zero || zero - key < 2 || !std::all_of(key, zero, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; }))
        return -1;
    const long long end = at + 8 + (zero - key) + 1 + valueSize;
    return end <= tail.end() ? end : -1;
}

// The nearest APE header at or before a place. Places are asked for from the end of the file back, so
// each byte is searched once however many footers ask; the search goes as far back as may be read.
class ApeHeaders {
public:
    explicit ApeHeaders(TailBytes& tail) : tail_(tail) {}

    // The last header at or before `from`; -1 when none is there.
    long long nearestAtOrBefore(long long from) {
        // No header lies between `found_` and any place asked before, nor anywhere searched when it is
        // -1; nothing below `searchedDownTo_` has been searched.
        if (found_ >= 0 && found_ <= from) return found_;
        found_ = -1;
        long long at = std::min(from, searchedDownTo_ - 1);
        while (at >= 0) {
            if (at < tail_.start() && !tail_.reach(at)) break;
            // The last "APETAGEX" that may start in what is held, from `at` down, by its one 'X'.
            const long long low = tail_.start();
            const void* x = ::memrchr(tail_.at(low + 7), 'X', static_cast<std::size_t>(at - low + 1));
            if (!x) {
                at = low - 1;
                continue;
            }
            at = low + (static_cast<const unsigned char*>(x) - tail_.at(low + 7));
            ApeFields fields;
            if (apeFields(tail_.at(at), fields) && (fields.flags & kIsHeader) != 0) {
                found_ = searchedDownTo_ = at;
                return at;
            }
            --at;
        }
        searchedDownTo_ = at + 1;
        return -1;
    }

private:
    TailBytes& tail_;
    long long found_ = -1;
    long long searchedDownTo_ = std::numeric_limits<long long>::max();
};

// Where the APE tag that ends at `end` begins; -1 when there is none, or its fields disagree. The size
// the footer gives counts where its fields agree: the item count fits the size, the tag fits the file,
// its items fill it exactly, and a header that the flags announce is there at its start with the same
// fields. A footer whose size does not lead to its announced header is taken by the nearest header
// before it, when that header has the footer's version and count, its own size leads to this footer
// and the items between them fill the tag. `footerThere`: whether an APE footer ends at `end`.
long long apeTagStart(TailBytes& tail, ApeHeaders& headers, FieldChains& items, long long end, bool& footerThere) {
    const long long footerAt = end - 32;
    ApeFields footer;
    footerThere = tail.reach(footerAt) && apeFields(tail.at(footerAt), footer) && (footer.flags & kIsHeader) == 0;
    if (!footerThere) return -1;
    const bool hasHeader = (footer.flags & kHasHeader) != 0;
    auto headerAgrees = [&](long long at, std::uint32_t size) {
        ApeFields header;
        return apeFields(tail.at(at), header) && (header.flags & kIsHeader) != 0 && header.version == footer.version &&
               header.count == footer.count && header.size == size;
    };
    auto itemsFillFrom = [&](long long from) {
        return items.endAt(from, footer.count, footerAt, [&](long long at) { return apeItemEnd(tail, at); });
    };
    if (footer.size >= 32 && footer.count <= (footer.size - 32) / kSmallestItem) {
        const long long itemsAt = end - static_cast<long long>(footer.size);
        const long long start = itemsAt - (hasHeader ? 32 : 0);
        if (tail.reach(start) && (!hasHeader || headerAgrees(start, footer.size)) && itemsFillFrom(itemsAt))
            return start;
    }
    if (!hasHeader) return -1;
    const long long at = headers.nearestAtOrBefore(footerAt - 32);
    if (at < 0 || !headerAgrees(at, static_cast<std::uint32_t>(std::min<long long>(footerAt - at, UINT32_MAX)))) return -1;
    return itemsFillFrom(at + 32) ? at : -1;
}

// The number that `digits` decimal digits give; -1 when one is not a digit.
long long decimal(const unsigned char* p, int digits) {
    long long value = 0;
    for (int i = 0; i < digits; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

// Where the Lyrics3v2 field at a held place ends, within the tail; -1 where none starts there: a
// three-letter name, a five-digit size and that many bytes.
long long lyrics3FieldEnd(const TailBytes& tail, long long at) {
    ++readsOnThisThread.items;
    if (tail.end() - at < 8) return -1;
    const unsigned char* p = tail.at(at);
    if (!std::all_of(p, p + 3, [](unsigned char c) { return c >= 'A' && c <= 'Z'; })) return -1;
    const long long size = decimal(p + 3, 5);
    if (size < 0) return -1;
    return at + 8 + size <= tail.end() ? at + 8 + size : -1;
}

// Where the Lyrics3v2 tag that ends at `end` begins; -1 when there is none, or its fields disagree. The
// tag: "LYRICSBEGIN", its fields, then the size of all that in six digits and "LYRICS200". Its size
// counts where the fields fill it exactly.
long long lyrics3TagStart(TailBytes& tail, FieldChains& fields, long long end) {
    const long long trailerAt = end - 15;
    if (!tail.reach(trailerAt) || std::memcmp(tail.at(trailerAt) + 6, "LYRICS200", 9) != 0) return -1;
    const long long size = decimal(tail.at(trailerAt), 6);
    const long long start = trailerAt - size;
    if (size < 11 || !tail.reach(start) || std::memcmp(tail.at(start), "LYRICSBEGIN", 11) != 0) return -1;
    return fields.endAt(start + 11, -1, trailerAt, [&](long long at) { return lyrics3FieldEnd(tail, at); }) ? start
                                                                                                             : -1;
}

// MPEG audio frames. The size of the frame whose header is at `h`, or 0 where none of the stream
// whose first frame's header is `first` (the same version, layer and sample rate) starts there.
// Free-format frames, whose size no header gives, count as none.
long frameSize(const unsigned char* h, const unsigned char* first) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || (h[1] & 0x1E) != (first[1] & 0x1E) || ((h[2] ^ first[2]) & 0x0C) != 0)
        return 0;
    const int version = (h[1] >> 3) & 3;      // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = 4 - ((h[1] >> 1) & 3);  // 4: none
    const int bitRateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 4 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3) return 0;
    static constexpr short kKbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1, layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1, layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1, layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2 and 2.5, layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2 and 2.5, II and III
    };
    static constexpr long kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const long bitRate = kKbps[mpeg1 ? layer - 1 : layer == 1 ? 3 : 4][bitRateIndex] * 1000L;
    const long rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const long padding = (h[2] >> 1) & 1;
    if (layer == 1) return (12 * bitRate / rate + padding) * 4;
    return (layer == 3 && !mpeg1 ? 72 : 144) * bitRate / rate + padding;
}

constexpr long kLargestFrame = 2881;           // layer II, MPEG-2.5, 160 kbps at 8 kHz, padded
constexpr int kFramesInARow = 4;               // that follow one another: audio, not bytes that look like it
constexpr long long kProbeSpan = 4096;         // where a probe looks for them to start
constexpr long long kWalkRead = 32 * 1024;     // read at once while frames are followed to their end

// The audio's frames, looked at in a few small reads: a file's audio is one run of frames, with the
// tags after it.
class AudioFrames {
public:
    // The frames of the stream whose first frame is at `firstFrame`.
    AudioFrames(int fd, long long firstFrame)
        : fd_(fd),
          firstFrame_(firstFrame),
          bytes_(static_cast<std::size_t>(std::max(kWalkRead, kProbeSpan + kFramesInARow * kLargestFrame))) {
        found_ = firstFrame >= 0 && readAt(fd, firstFrame, first_, 4) && frameSize(first_, first_) > 0;
    }

    // Where the frames end before `end`; -1 where the first frame cannot be read. A place halfway
    // between one where frames follow one another and one from which none start for a probe's span is
    // probed, until the two are a probe's span apart; then the frames are followed from the lower one
    // to where they stop.
    long long endBefore(long long end) {
        if (!found_ || firstFrame_ >= end) return -1;
        long long low = firstFrame_;  // frames follow one another from here
        long long high = end;         // none start from here for a probe's span
        while (high - low > kProbeSpan) {
            const long long middle = low + (high - low) / 2;
            const long long found = runFrom(middle, end);
            if (found >= 0) {
                low = found;
            } else {
                high = middle;
            }
        }
        long long at = low;
        for (bool more = true; more;) {
            const long long size = std::min(end - at, kWalkRead);
            if (size < 4 || !readAt(fd_, at, bytes_.data(), static_cast<std::size_t>(size))) break;
            long long i = 0;
            for (;;) {
                if (i + 4 > size) {
                    more = at + size < end;
                    break;
                }
                const long f = frameSize(&bytes_[static_cast<std::size_t>(i)], first_);
                if (f == 0 || i + f > size) {
                    more = f != 0 && at + i + f <= end;
                    break;
                }
                i += f;
            }
            at += i;
            more = more && i > 0;
        }
        return at;
    }

    // Whether frames start within a probe's span from `at`, before `end`.
    bool startNear(long long at, long long end) { return found_ && runFrom(at, end) >= 0; }

    // Whether frames start anywhere of a few places spread over [from, to).
    bool startBetween(long long from, long long to) {
        constexpr int kPlaces = 4;
        for (int i = 0; i < kPlaces; ++i)
            if (runFrom(from + (to - from) * i / kPlaces, to) >= 0) return true;
        return false;
    }

private:
    // The first place in [from, from + kProbeSpan) from which `kFramesInARow` frames follow one
    // another before `end`; -1 where there is none.
    long long runFrom(long long from, long long end) {
        const long long size = std::min(end - from, kProbeSpan + kFramesInARow * kLargestFrame);
        if (size < 4 || !readAt(fd_, from, bytes_.data(), static_cast<std::size_t>(size))) return -1;
        for (long long i = 0; i < std::min(size, kProbeSpan); ++i) {
            long long at = i;
            int frames = 0;
            while (frames < kFramesInARow && at + 4 <= size) {
                const long f = frameSize(&bytes_[static_cast<std::size_t>(at)], first_);
                if (f == 0 || at + f > size) break;
                at += f;
                ++frames;
            }
            if (frames == kFramesInARow) return from + i;
        }
        return -1;
    }

    int fd_;
    long long firstFrame_;
    unsigned char first_[4] = {};
    bool found_ = false;
    std::vector<unsigned char> bytes_;
};

}  // namespace

long long Mpg123Handle::audioEnd(long long firstFrame) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    long long end = st.st_size;
    // libmpg123 looks for an ID3v1 tag at the very end as it opens the file.
    mpg123_id3v1* v1 = nullptr;
    if (mpg123_id3(mh_, &v1, nullptr) == MPG123_OK && v1) end -= 128;
    TailBytes tail(fd_, end);
    // A file longer than may be read that ends in tags, whose frames do not reach the part that may be
    // read: the tags go on further back than that, and the audio ends where its frames do.
    const bool tagged = tail.reach(end - 32) && (std::memcmp(tail.at(end - 32), kApe, 8) == 0 ||
                                                 std::memcmp(tail.at(end - 9), "LYRICS200", 9) == 0);
    if (tagged && tail.floor() > 0) {
        AudioFrames frames(fd_, firstFrame);
        if (!frames.startNear(tail.floor(), end)) {
            const long long framesEnd = frames.endBefore(tail.floor());
            if (framesEnd >= 0 && !frames.startBetween(framesEnd, tail.floor())) return framesEnd;
        }
    }
    ApeHeaders headers(tail);
    FieldChains apeItems;
    FieldChains lyrics3Fields;
    for (;;) {
        bool footer = false;  // whether the 32 bytes before `end` are an APE footer
        long long start = apeTagStart(tail, headers, apeItems, end, footer);
        if (start < 0) start = lyrics3TagStart(tail, lyrics3Fields, end);
        // A footer whose tag cannot be found is still not audio, whatever its fields say; the bytes
        // before it are looked at anew.
        if (start < 0 && footer) start = end - 32;
        if (start < 0) break;
        end = start;
    }
    // The tags may go on further back than is read: the audio ends where its frames do.
    if (tail.askedBelowFloor()) {
        const long long framesEnd = AudioFrames(fd_, firstFrame).endBefore(end);
        if (framesEnd >= 0) return framesEnd;
    }
    return end;
}

Mpg123Handle::Reads Mpg123Handle::readsOnThisThreadForTesting() { return readsOnThisThread; }

void Mpg123Handle::interrupt() {
    interrupted_ = true;
    // Under the lock, so that a read about to wait sees it.
    { std::lock_guard lock(holdLock); }
    holdChanged.notify_all();
}

void Mpg123Handle::holdForTesting(bool hold) {
    {
        std::lock_guard lock(holdLock);
        holding = hold;
    }
    holdChanged.notify_all();
}

int Mpg123Handle::heldForTesting() {
    std::lock_guard lock(holdLock);
    return held;
}

Mpg123Handle::~Mpg123Handle() {
    mpg123_close(mh_);
    mpg123_delete(mh_);
    ::close(fd_);
}

}  // namespace vireloom
