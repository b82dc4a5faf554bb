#pragma once
#include <filesystem>
#include <string>

namespace vireloom {

// The one folder the app keeps its data in: VIRELOOM_HOME, else the platform's application-data
// folder, else (no HOME either) `Vireloom` in the shared temporary folder, which is used only when it is
// this user's own private folder. Made (0700) on first use, and named with its symbolic links
// resolved: one folder has one name (its bus name, its paths) however it is reached.
class AppPaths {
public:
    // The data folder, or why the app has none.
    struct DataFolder {
        std::filesystem::path path;
        // Empty when the folder can be used; else what is wrong with it ("/tmp/Vireloom belongs to
        // another user").
        std::string problem;
        // True when the folder could not be made for want of room: no free block or inode on its disk,
        // or the user's quota used up (a problem too).
        bool diskFull = false;
    };
    static DataFolder findDataFolder();
    // The path of findDataFolder(); the app ends at start when it has a problem, so code running
    // after that uses this.
    static std::filesystem::path dataFolder();
    // A sub-folder of the data folder, made (0700) when missing.
    static std::filesystem::path subfolder(const std::filesystem::path& relative);
};

}  // namespace vireloom
