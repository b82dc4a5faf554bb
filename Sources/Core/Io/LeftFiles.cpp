/*
 * Notes the clock on the caller's thread, then has the shared background scheduler remove each
 * file of the folder that the predicate accepts and that was last written before then.
 */
#include "LeftFiles.h"

#include <system_error>
#include <utility>

#include "Rx/SharedSchedulers.h"

namespace vireloom {

void removeLeftFiles(const std::filesystem::path& folder, std::function<bool(const std::string& name)> isLeft) {
    const auto before = std::filesystem::file_time_type::clock::now();
    sharedSchedulers().background->schedule([folder, isLeft = std::move(isLeft), before] {
        std::error_code ec;
        // A listing error ends the scan; a failed stat or removal skips only that file.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const auto& path = it->path();
            if (!isLeft(path.filename().string())) continue;
            std::error_code statError;
            const auto written = std::filesystem::last_write_time(path, statError);
            if (!statError && written < before) std::filesystem::remove(path, statError);
        }
    });
}

}  // namespace vireloom
