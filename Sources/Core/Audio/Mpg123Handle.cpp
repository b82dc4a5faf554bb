#include "Mpg123Handle.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <mutex>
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
constexpr long long kHeaderSearch = 1 << 20;     // how far back an APE tag's header is looked for

// The end of a file, read from the end backwards as far as it is asked for, in reads that each at least
// double what is held, and never further than `kTailLimit` from the end.
class TailBytes {
public:
    TailBytes(int fd, long long size) : fd_(fd), size_(size), start_(size), floor_(std::max(0LL, size - kTailLimit)) {}

    // Whether bytes [from, size) are held, reading what is not yet.
    bool reach(long long from) {
        if (from >= start_) return true;
        if (from < floor_) return false;
        const long long held = size_ - start_;
        const long long newStart = std::max(floor_, std::min(from, size_ - std::max(kFirstTailRead, 2 * held)));
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size_ - newStart));
        if (!readAt(fd_, newStart, bytes.data(), static_cast<std::size_t>(start_ - newStart))) return false;
        std::copy(held_.begin(), held_.end(), bytes.begin() + (start_ - newStart));
        held_.swap(bytes);
        start_ = newStart;
        return true;
    }
    long long start() const { return start_; }
    long long floor() const { return floor_; }
    // A held byte.
    const unsigned char* at(long long offset) const { return held_.data() + (offset - start_); }

private:
    int fd_;
    long long size_;
    long long start_;  // the first byte held
    long long floor_;
    std::vector<unsigned char> held_;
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

// Whether `count` items starting at `from` end exactly at `end`, each with a key of 2 to 255 printable
// ASCII characters.
bool apeItemsEndAt(const TailBytes& tail, long long from, std::uint32_t count, long long end) {
    long long at = from;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (end - at < kSmallestItem) return false;
        const long long valueSize = littleEndian(tail.at(at));
        const long long keyAt = at + 8;
        long long keyEnd = keyAt;
        while (keyEnd < end && keyEnd - keyAt <= 255 && *tail.at(keyEnd) != 0) {
            const unsigned char c = *tail.at(keyEnd);
            if (c < 0x20 || c > 0x7E) return false;
            ++keyEnd;
        }
        if (keyEnd >= end || *tail.at(keyEnd) != 0 || keyEnd - keyAt < 2 || keyEnd - keyAt > 255) return false;
        at = keyEnd + 1 + valueSize;
        if (at > end) return false;
    }
    return at == end;
}

// The nearest APE header before a place, looked for at most `kHeaderSearch` back. Places are asked for
// from the end of the file back, so each byte is searched once however many footers ask.
class ApeHeaders {
public:
    explicit ApeHeaders(TailBytes& tail) : tail_(tail) {}

    // The last header at or before `from` and no more than `kHeaderSearch` before it; -1 when none.
    long long nearestAtOrBefore(long long from) {
        const long long floor = std::max(tail_.floor(), from - kHeaderSearch);
        // What an earlier search left: no header in (found_, searchedFrom_], and none at all down to
        // searchedDownTo_ when found_ is -1.
        if (from <= searchedFrom_) {
            if (found_ >= 0 && found_ <= from) return found_ >= floor ? found_ : -1;
            if (found_ < 0 && searchedDownTo_ <= floor) return -1;
        }
        long long at = from;
        if (from <= searchedFrom_ && found_ < 0) at = searchedDownTo_ - 1;  // the rest was searched
        searchedFrom_ = from;
        found_ = -1;
        while (at >= floor) {
            if (at < tail_.start() && !tail_.reach(at)) break;
            // The last 'A' in what is held, down to the floor.
            const long long low = std::max(floor, tail_.start());
            const void* a = ::memrchr(tail_.at(low), 'A', static_cast<std::size_t>(at - low + 1));
            if (!a) {
                at = low - 1;
                continue;
            }
            at = low + (static_cast<const unsigned char*>(a) - tail_.at(low));
            ApeFields fields;
            if (apeFields(tail_.at(at), fields) && (fields.flags & kIsHeader) != 0) {
                found_ = at;
                return at;
            }
            --at;
        }
        searchedDownTo_ = at + 1;
        return -1;
    }

private:
    TailBytes& tail_;
    long long searchedFrom_ = -1;
    long long searchedDownTo_ = 0;
    long long found_ = -1;
};

// Where the APE tag that ends at `end` begins; -1 when there is none, or its fields disagree. The size
// the footer gives counts where its fields agree: the item count fits the size, the tag fits the file,
// its items fill it exactly, and a header that the flags announce is there at its start with the same
// fields. A footer whose size does not lead to its announced header is taken by the nearest header
// before it, when that header has the footer's version and count, its own size leads to this footer
// and the items between them fill the tag.
long long apeTagStart(TailBytes& tail, ApeHeaders& headers, long long end) {
    const long long footerAt = end - 32;
    ApeFields footer;
    if (!tail.reach(footerAt) || !apeFields(tail.at(footerAt), footer) || (footer.flags & kIsHeader) != 0) return -1;
    const bool hasHeader = (footer.flags & kHasHeader) != 0;
    auto headerAgrees = [&](long long at, std::uint32_t size) {
        ApeFields header;
        return apeFields(tail.at(at), header) && (header.flags & kIsHeader) != 0 && header.version == footer.version &&
               header.count == footer.count && header.size == size;
    };
    if (footer.size >= 32 && footer.count <= (footer.size - 32) / kSmallestItem) {
        const long long itemsAt = end - static_cast<long long>(footer.size);
        const long long start = itemsAt - (hasHeader ? 32 : 0);
        if (tail.reach(start) && (!hasHeader || headerAgrees(start, footer.size)) &&
            apeItemsEndAt(tail, itemsAt, footer.count, footerAt))
            return start;
    }
    if (!hasHeader) return -1;
    const long long at = headers.nearestAtOrBefore(footerAt - 32);
    if (at < 0 || !headerAgrees(at, static_cast<std::uint32_t>(std::min<long long>(footerAt - at, UINT32_MAX)))) return -1;
    return apeItemsEndAt(tail, at + 32, footer.count, footerAt) ? at : -1;
}

// Whether the 32 bytes before `end` are an APE footer: whatever its fields say, they are no audio.
bool apeFooterEndsAt(TailBytes& tail, long long end) {
    ApeFields footer;
    return tail.reach(end - 32) && apeFields(tail.at(end - 32), footer) && (footer.flags & kIsHeader) == 0;
}

// Where the Lyrics3v2 tag that ends at `end` begins; -1 when there is none, or its fields disagree. The
// tag: "LYRICSBEGIN", fields of a three-letter name, a five-digit size and that many bytes, then the
// size of all that in six digits and "LYRICS200". Its size counts where the fields fill it exactly.
long long lyrics3TagStart(TailBytes& tail, long long end) {
    const long long trailerAt = end - 15;
    if (!tail.reach(trailerAt) || std::memcmp(tail.at(trailerAt) + 6, "LYRICS200", 9) != 0) return -1;
    auto number = [&](long long at, int digits) -> long long {
        long long value = 0;
        for (int i = 0; i < digits; ++i) {
            const unsigned char c = *tail.at(at + i);
            if (c < '0' || c > '9') return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const long long size = number(trailerAt, 6);
    const long long start = trailerAt - size;
    if (size < 11 || !tail.reach(start) || std::memcmp(tail.at(start), "LYRICSBEGIN", 11) != 0) return -1;
    long long at = start + 11;
    while (at < trailerAt) {
        if (trailerAt - at < 8) return -1;
        for (int i = 0; i < 3; ++i)
            if (*tail.at(at + i) < 'A' || *tail.at(at + i) > 'Z') return -1;
        const long long fieldSize = number(at + 3, 5);
        if (fieldSize < 0) return -1;
        at += 8 + fieldSize;
    }
    return at == trailerAt ? start : -1;
}

}  // namespace

long long Mpg123Handle::audioEnd() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    long long end = st.st_size;
    // libmpg123 looks for an ID3v1 tag at the very end as it opens the file.
    mpg123_id3v1* v1 = nullptr;
    if (mpg123_id3(mh_, &v1, nullptr) == MPG123_OK && v1) end -= 128;
    TailBytes tail(fd_, end);
    ApeHeaders headers(tail);
    for (;;) {
        long long start = apeTagStart(tail, headers, end);
        if (start < 0) start = lyrics3TagStart(tail, end);
        // A footer whose tag cannot be found is still not audio; the bytes before it are looked at anew.
        if (start < 0 && apeFooterEndsAt(tail, end)) start = end - 32;
        if (start < 0) return end;
        end = start;
    }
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
