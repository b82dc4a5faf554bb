/*
 * Reads the process's resident memory from Linux /proc files; writing "5" to clear_refs resets the
 * kernel's peak figure.
 */
#include "PeakMemory.h"

#include <fstream>
#include <string>

namespace vireloom::test {

void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

namespace {
// A "<field>: <n> kB" line of /proc/self/status, in bytes.
std::size_t statusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
    // A missing field or an unreadable file gives 0.
    return 0;
}
}  // namespace

std::size_t peakMemory() { return statusBytes("VmHWM"); }

std::size_t residentMemory() { return statusBytes("VmRSS"); }

std::size_t peakGrowthSince(std::size_t before) {
    const std::size_t peak = peakMemory();
    return peak > before ? peak - before : 0;
}

}  // namespace vireloom::test
