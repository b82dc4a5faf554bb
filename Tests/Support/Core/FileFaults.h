#pragma once
#include <filesystem>
#include <optional>
#include <sys/resource.h>

namespace vireloom::test {

// While alive, this thread opens files as an ordinary user (nobody) when the tests run as root, so that
// file modes count.
class OrdinaryUser {
public:
    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    bool droppedRoot_ = false;
};

// While alive, `folder` takes no new files from this thread, even when the tests run as root (the
// thread then works with an ordinary user's file-system identity).
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::filesystem::path folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

private:
    std::filesystem::path folder_;
    std::filesystem::perms before_;
    std::optional<OrdinaryUser> user_;
};

// While alive, no file of this process can grow past `bytes`: a longer write stops short, as on a
// full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*handler_)(int) = nullptr;
};

}  // namespace vireloom::test
