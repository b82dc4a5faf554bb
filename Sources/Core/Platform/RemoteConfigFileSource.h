/*
 * Declares a source over one local file, whose poll interval, the listener's wait between reads,
 * is two seconds unless given.
 */
#pragma once
#include <filesystem>

#include "RemoteConfigSource.h"

namespace vireloom {

// A configuration document in a local file.
class RemoteConfigFileSource : public RemoteConfigSource {
public:
    explicit RemoteConfigFileSource(std::filesystem::path file, double pollInterval = 2.0);
    void load(Loaded done) override;
    double pollInterval() const override { return pollInterval_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    double pollInterval_;
};

}  // namespace vireloom
