#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace vireloom {

// Files an earlier run of the app left in one of its folders when it ended before it could remove or
// name them (a crash, a kill, a power cut): removed at launch, on the shared background queue. Only the
// files of `folder` whose name `isLeft` takes and that were last written before this call: one written
// since belongs to this run.
void removeLeftFiles(const std::filesystem::path& folder, std::function<bool(const std::string& name)> isLeft);

}  // namespace vireloom
