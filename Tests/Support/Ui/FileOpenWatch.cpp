/*
 * Counts file opens in a folder through a nonblocking inotify descriptor. `take` drains every
 * queued event and tallies them by name, and `takePictures` keeps only the SVG, PNG and JPG names
 * from that same drain.
 */
#include "FileOpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace vireloom::test {

FileOpenWatch::FileOpenWatch(const std::filesystem::path& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // If inotify cannot be started, `fd_` stays -1 and `take` returns empty. If the watch cannot
    // be added, `watching()` is false.
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
}

FileOpenWatch::~FileOpenWatch() {
    if (fd_ >= 0) ::close(fd_);
}

std::map<std::string, int> FileOpenWatch::take() {
    std::map<std::string, int> opened;
    alignas(inotify_event) char buffer[64 * 1024];
    // On a nonblocking descriptor, read fails once the queue is empty, which ends the loop.
    for (ssize_t n; fd_ >= 0 && (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            // An event with no name refers to the watched folder itself, so only named entries are
            // counted.
            if (event->len > 0) ++opened[event->name];
            // Each record is the fixed header followed by `len` bytes of padded name.
            p += sizeof(inotify_event) + event->len;
        }
    }
    return opened;
}

std::map<std::string, int> FileOpenWatch::takePictures() {
    std::map<std::string, int> pictures;
    for (const auto& [name, count] : take()) {
        const std::string ext = std::filesystem::path(name).extension().string();
        // The extension comparison is case-sensitive, so ".JPG" and ".jpeg" are not counted.
        if (ext == ".svg" || ext == ".png" || ext == ".jpg") pictures[name] = count;
    }
    return pictures;
}

}  // namespace vireloom::test
