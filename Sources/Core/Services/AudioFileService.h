#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Io/StoreFileOps.h"
#include "Io/StoreResult.h"

namespace vireloom {

// The chapter audio files: one file per chapter, named book id + "_" + chapter id, in the hidden
// folder Documents/.HideAudio of the data folder. Failures end in a console line; a save also tells
// its caller why it failed. A file being written is a hidden one beside it, ".<name>.XXXXXX"; a chapter's
// name is never hidden, so no chapter's file is ever taken for one.
class AudioFileService {
public:
    // Names, syncs and removes the files through `ops` (a test puts its own in between).
    explicit AudioFileService(StoreFileOps& ops = StoreFileOps::standard()) : ops_(ops) {}
    static AudioFileService& shared();

    std::optional<std::filesystem::path> audioFolderURL() const;
    void createAudioFolderIfNeeded() const;
    // Stores `data` as the file for `name`, replacing the old one only once the new one is complete and
    // flushed to disk, and returning once its name is on disk too; when it could not, a console line and
    // why (a full disk, else a disk error), the old file then kept.
    StoreResult saveAudio(const std::vector<unsigned char>& data, const std::string& name) const;
    // Removes the files being written that an earlier run left in the audio folder when it was killed
    // or lost its power before it named them (at launch, off the main thread); nothing else.
    void removeLeftWrites() const;
    // Whether the file for `name` is there, without a console line.
    bool hasAudio(const std::string& name) const;
    std::optional<std::vector<unsigned char>> readAudio(const std::string& name) const;
    // The stored file for `name`, for reading in place; else a console line and nothing.
    std::optional<std::filesystem::path> storedAudioFile(const std::string& name) const;
    void deleteAudio(const std::string& name) const;

private:
    StoreResult writeReplacing(const std::filesystem::path& file, const std::vector<unsigned char>& data) const;
    // The file for `name` when it is a single plain name, not hidden; else a console line and nothing.
    std::optional<std::filesystem::path> fileURL(const std::string& name) const;

    StoreFileOps& ops_;
};

}  // namespace vireloom
