#include "PeakMemory.h"

#include <fstream>
#include <string>

namespace vireloom::test {

void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::size_t peakMemory() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

}  // namespace vireloom::test
