#include "RemoteConfigFileSource.h"

#include <fstream>
#include <sstream>

namespace vireloom {

RemoteConfigFileSource::RemoteConfigFileSource(std::filesystem::path file, double pollInterval)
    : file_(std::move(file)), pollInterval_(pollInterval) {}

std::optional<std::string> RemoteConfigFileSource::load(AppError& error) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        error = {"RemoteConfigErrorDomain", 8003, "The configuration file cannot be read."};
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace vireloom
