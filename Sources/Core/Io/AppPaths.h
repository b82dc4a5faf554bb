#pragma once
#include <filesystem>

namespace vireloom {

// The one folder the app keeps its data in: VIRELOOM_HOME, else the platform's application-data
// folder. Made (0700) on first use.
class AppPaths {
public:
    static std::filesystem::path dataFolder();
    // A sub-folder of the data folder, made (0700) when missing.
    static std::filesystem::path subfolder(const std::filesystem::path& relative);
};

}  // namespace vireloom
