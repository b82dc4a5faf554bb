#include "Mpg123Handle.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <mutex>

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
    long flags = MPG123_QUIET;
    if (options.gapless) flags |= MPG123_GAPLESS;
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

long long Mpg123Handle::audioEnd() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    long long end = st.st_size;
    // Bytes [from, from + size) of the file; false when they are not all there.
    auto readAt = [&](long long from, unsigned char* into, std::size_t size) {
        return from >= 0 && ::pread(fd_, into, size, from) == static_cast<ssize_t>(size);
    };
    unsigned char id3v1[3];
    if (readAt(end - 128, id3v1, sizeof id3v1) && std::memcmp(id3v1, "TAG", 3) == 0) end -= 128;
    // An APE tag ends in a 32-byte footer: "APETAGEX", version, the size of its items and footer, item
    // count, flags (the top bit: a 32-byte header comes first), all little-endian.
    unsigned char footer[32];
    if (readAt(end - 32, footer, sizeof footer) && std::memcmp(footer, "APETAGEX", 8) == 0) {
        auto word = [&](int at) {
            return static_cast<std::uint32_t>(footer[at]) | static_cast<std::uint32_t>(footer[at + 1]) << 8 |
                   static_cast<std::uint32_t>(footer[at + 2]) << 16 | static_cast<std::uint32_t>(footer[at + 3]) << 24;
        };
        const long long size = static_cast<long long>(word(12)) + ((word(20) & 0x80000000u) ? 32 : 0);
        if (size >= 32 && size <= end) end -= size;
    }
    return end;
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
