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
constexpr char kApe[] = "APETAGEX";
constexpr long long kApeSearch = 1 << 20;  // bytes searched back for an APE tag's header
}  // namespace

long long Mpg123Handle::audioEnd() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    long long end = st.st_size;
    // Bytes [from, from + size) of the file; false when they are not all there.
    auto readAt = [&](long long from, void* into, std::size_t size) {
        return from >= 0 && ::pread(fd_, into, size, from) == static_cast<ssize_t>(size);
    };
    auto startsWith = [&](long long at, const char* text) {
        char bytes[16] = {};
        const std::size_t size = std::strlen(text);
        return readAt(at, bytes, size) && std::memcmp(bytes, text, size) == 0;
    };
    if (startsWith(end - 128, "TAG")) end -= 128;
    // An APE tag ends in a 32-byte footer: "APETAGEX", version, the size of its items and footer, item
    // count, flags (the top bit: a 32-byte header with the same fields comes first), all little-endian.
    // Where the tag begins, or -1 when there is none before `end`.
    auto apeStart = [&]() -> long long {
        unsigned char footer[32];
        if (!readAt(end - 32, footer, sizeof footer) || std::memcmp(footer, kApe, 8) != 0) return -1;
        auto word = [&](int at) {
            return static_cast<std::uint32_t>(footer[at]) | static_cast<std::uint32_t>(footer[at + 1]) << 8 |
                   static_cast<std::uint32_t>(footer[at + 2]) << 16 | static_cast<std::uint32_t>(footer[at + 3]) << 24;
        };
        const bool hasHeader = (word(20) & 0x80000000u) != 0;
        const long long start = end - static_cast<long long>(word(12)) - (hasHeader ? 32 : 0);
        if (word(12) >= 32 && start >= 0 && (!hasHeader || startsWith(start, kApe))) return start;
        // The size is wrong: the header nearest before the footer, else the footer alone.
        std::vector<char> tail(static_cast<std::size_t>(std::min(end - 32, kApeSearch)));
        const long long from = end - 32 - static_cast<long long>(tail.size());
        if (readAt(from, tail.data(), tail.size())) {
            const auto found = std::find_end(tail.begin(), tail.end(), kApe, kApe + 8);
            if (found != tail.end()) return from + (found - tail.begin());
        }
        return end - 32;
    };
    // A Lyrics3v2 tag: "LYRICSBEGIN", its fields, their size in six digits and "LYRICS200".
    auto lyricsStart = [&]() -> long long {
        char trailer[15];
        if (!readAt(end - 15, trailer, sizeof trailer) || std::memcmp(trailer + 6, "LYRICS200", 9) != 0) return -1;
        long long size = 0;
        for (int i = 0; i < 6; ++i) {
            if (trailer[i] < '0' || trailer[i] > '9') return -1;
            size = size * 10 + (trailer[i] - '0');
        }
        const long long start = end - 15 - size;
        return startsWith(start, "LYRICSBEGIN") ? start : -1;
    };
    for (;;) {
        long long start = apeStart();
        if (start < 0) start = lyricsStart();
        if (start < 0) return end;
        end = start;
    }
}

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
