/*
 * Each load reads the whole file as bytes and calls done before returning.
 */
#include "RemoteConfigFileSource.h"

#include <fstream>
#include <sstream>

namespace vireloom {

RemoteConfigFileSource::RemoteConfigFileSource(std::filesystem::path file, double pollInterval)
    : file_(std::move(file)), pollInterval_(pollInterval) {}

void RemoteConfigFileSource::load(Loaded done) {
    std::ifstream in(file_, std::ios::binary);
    // A file that cannot be opened gives code 8003; an empty file still yields empty text.
    if (!in) return done(std::nullopt, {"RemoteConfigErrorDomain", 8003, "The configuration file cannot be read."});
    std::ostringstream ss;
    ss << in.rdbuf();
    done(ss.str(), AppError{});
}

}  // namespace vireloom
