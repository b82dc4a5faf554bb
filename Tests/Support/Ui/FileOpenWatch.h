#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace vireloom::test {

// Counts the opens of the files in one folder (not its subfolders), by name, from its making on.
class FileOpenWatch {
public:
    explicit FileOpenWatch(const std::filesystem::path& folder);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool watching() const { return watch_ >= 0; }
    // The opens since the last call (or the making), by file name.
    std::map<std::string, int> take();
    // Of those, the opens of pictures (SVG, PNG, JPEG).
    std::map<std::string, int> takePictures();

private:
    int fd_ = -1;
    int watch_ = -1;
};

}  // namespace vireloom::test
