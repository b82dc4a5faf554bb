#include "AudioFileService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "Io/AppPaths.h"
#include "Io/Bundle.h"
#include "Io/LeftFiles.h"
#include "Platform/AppError.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

namespace fs = std::filesystem;

AudioFileService& AudioFileService::shared() {
    static auto& service = *new SharedInstance<AudioFileService>();
    return *service;
}

std::optional<fs::path> AudioFileService::audioFolderURL() const {
    return AppPaths::dataFolder() / "Documents" / ".HideAudio";
}

void AudioFileService::createAudioFolderIfNeeded() const {
    auto folder = audioFolderURL();
    if (!folder) return;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(*folder, ec))) return;
    fs::create_directories(*folder, ec);
    if (ec) Console::log("❌ Failed to create audio folder: " + ec.message());
    else Console::log("✅ Created audio folder at: " + folder->string());
}

std::optional<fs::path> AudioFileService::fileURL(const std::string& name) const {
    auto folder = audioFolderURL();
    if (!folder) return std::nullopt;
    // Names come back from the stored library: only a plain name may reach the file system, and never a
    // hidden one, which only a file being written has.
    if (!isPlainFileName(name) || name.front() == '.') {
        Console::log("❌ Invalid audio file name: " + name);
        return std::nullopt;
    }
    return *folder / name;
}

StoreResult AudioFileService::saveAudio(const std::vector<unsigned char>& data, const std::string& name) const {
    createAudioFolderIfNeeded();
    auto file = fileURL(name);
    if (!file) return StoreError{StoreError::Kind::io, "Invalid audio file name: " + name};
    const StoreResult written = writeReplacing(*file, data);
    if (!written) {
        Console::log("❌ Failed to save audio: " + written.error()->detail);
        return written;
    }
    Console::log("✅ Audio saved at: " + file->string());
    return written;
}

namespace {
// The name mkstemp gives the file being written for the chapter file `name`: "." + name + ".XXXXXX".
std::string writingPattern(const std::string& name) { return "." + name + ".XXXXXX"; }

bool isWritingName(const std::string& name) {
    constexpr std::size_t suffix = 7;  // ".XXXXXX"
    if (name.size() < 2 + suffix || name.front() != '.' || name[name.size() - suffix] != '.') return false;
    for (std::size_t i = name.size() - suffix + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}
}  // namespace

StoreResult AudioFileService::writeReplacing(const fs::path& file, const std::vector<unsigned char>& data) const {
    // The new file is written beside the old one and takes its place only once it is whole and on
    // disk, and the folder is synced after: a failure at any step leaves the old file (or none) as it
    // was, and a save that returned keeps its file through a power cut. A kill leaves the file being
    // written, which the next launch removes.
    auto failure = [](int error, std::string why) {
        return StoreError{AppError::isDiskFullErrno(error) ? StoreError::Kind::diskFull : StoreError::Kind::io,
                          std::move(why)};
    };
    std::string pattern = (file.parent_path() / writingPattern(file.filename().string())).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return failure(errno, std::strerror(errno));
    const fs::path tmp = pattern;
    auto removeTmp = [&] {
        const int error = errno;
        ops_.remove(tmp);
        errno = error;
    };
    auto fail = [&](int error, const std::string& why) {
        ::close(fd);
        removeTmp();
        return StoreResult(failure(error, why));
    };
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing without an error has found no room.
        if (n <= 0) return fail(n < 0 ? errno : ENOSPC, n < 0 ? std::strerror(errno) : "The disk took no more data.");
        done += static_cast<std::size_t>(n);
    }
    struct stat written {};
    if (::fstat(fd, &written) != 0) return fail(errno, std::strerror(errno));
    if (static_cast<std::uint64_t>(written.st_size) != data.size())
        return fail(0, "The saved file has " + std::to_string(written.st_size) + " bytes of " +
                           std::to_string(data.size()) + ".");
    ::fchmod(fd, 0644);
    // Some file systems tell of a write that failed only when the file is closed.
    if (::close(fd) != 0) {
        const int error = errno;
        removeTmp();
        return failure(error, std::strerror(error));
    }
    if (!ops_.syncFile(tmp) || !ops_.rename(tmp, file)) {
        const int error = errno;
        removeTmp();
        return failure(error, std::strerror(error));
    }
    if (!ops_.syncFolder(file.parent_path())) return failure(errno, std::strerror(errno));
    return {};
}

void AudioFileService::removeLeftWrites() const {
    if (const auto folder = audioFolderURL()) removeLeftFiles(*folder, isWritingName);
}

bool AudioFileService::hasAudio(const std::string& name) const {
    auto folder = audioFolderURL();
    if (!folder || !isPlainFileName(name)) return false;
    std::error_code ec;
    return fs::is_regular_file(*folder / name, ec);
}

std::optional<fs::path> AudioFileService::storedAudioFile(const std::string& name) const {
    auto file = fileURL(name);
    if (!file) return std::nullopt;
    std::error_code ec;
    if (!fs::exists(*file, ec)) {
        Console::log("❌ No audio found at: " + file->string());
        return std::nullopt;
    }
    return file;
}

std::optional<std::vector<unsigned char>> AudioFileService::readAudio(const std::string& name) const {
    auto file = storedAudioFile(name);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        Console::log("❌ Error reading audio: The file couldn\u2019t be opened.");
        return std::nullopt;
    }
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void AudioFileService::deleteAudio(const std::string& name) const {
    auto file = fileURL(name);
    if (!file) return;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(*file, ec))) {
        Console::log("❌ Audio file does not exist at: " + file->string());
        return;
    }
    if (!fs::remove(*file, ec) || ec) {
        Console::log("❌ Failed to delete audio: " + ec.message());
        return;
    }
    Console::log("🗑️ Deleted audio: " + name);
}

}  // namespace vireloom
