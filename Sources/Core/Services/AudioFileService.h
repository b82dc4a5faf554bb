#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Io/StoreResult.h"

namespace vireloom {

// The chapter audio files: one file per chapter, named book id + "_" + chapter id, in the hidden
// folder Documents/.HideAudio of the data folder. Failures end in a console line; a save also tells
// its caller why it failed.
class AudioFileService {
public:
    static AudioFileService& shared();

    std::optional<std::filesystem::path> audioFolderURL() const;
    void createAudioFolderIfNeeded() const;
    // Stores `data` as the file for `name`, replacing the old one only once the new one is complete and
    // flushed to disk; when it could not, a console line and why (a full disk, else a disk error), the
    // old file then kept.
    StoreResult saveAudio(const std::vector<unsigned char>& data, const std::string& name) const;
    // Whether the file for `name` is there, without a console line.
    bool hasAudio(const std::string& name) const;
    std::optional<std::vector<unsigned char>> readAudio(const std::string& name) const;
    // The stored file for `name`, for reading in place; else a console line and nothing.
    std::optional<std::filesystem::path> storedAudioFile(const std::string& name) const;
    void deleteAudio(const std::string& name) const;

private:
    static StoreResult writeReplacing(const std::filesystem::path& file, const std::vector<unsigned char>& data);
    // The file for `name` when it is a single plain name; else a console line and nothing.
    std::optional<std::filesystem::path> fileURL(const std::string& name) const;
};

}  // namespace vireloom
