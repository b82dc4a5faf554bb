#include "AudioFileService.h"

#include <fstream>
#include <system_error>

#include "Platform/AppPaths.h"
#include "Platform/Bundle.h"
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
    // Names come back from the stored library: only a plain name may reach the file system.
    if (!isPlainFileName(name)) {
        Console::log("❌ Invalid audio file name: " + name);
        return std::nullopt;
    }
    return *folder / name;
}

void AudioFileService::saveAudio(const std::vector<unsigned char>& data, const std::string& name) const {
    createAudioFolderIfNeeded();
    auto file = fileURL(name);
    if (!file) return;
    // Write beside the old file and replace it only once the new one is complete, so a failed
    // write keeps the old audio.
    fs::path tmp = *file;
    tmp += ".partial";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            Console::log("❌ Failed to save audio: The file couldn\u2019t be saved.");
            return;
        }
    }
    std::error_code ec;
    fs::rename(tmp, *file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        Console::log("❌ Failed to save audio: " + ec.message());
        return;
    }
    Console::log("✅ Audio saved at: " + file->string());
}

std::optional<std::vector<unsigned char>> AudioFileService::readAudio(const std::string& name) const {
    auto file = fileURL(name);
    if (!file) return std::nullopt;
    std::error_code ec;
    if (!fs::exists(*file, ec)) {
        Console::log("❌ No audio found at: " + file->string());
        return std::nullopt;
    }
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
