#include "ProcessStart.h"

#include <fstream>
#include <sstream>

namespace vireloom {

std::string processStart(long long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The fields after the name (which may hold anything), from the third on; the start is the 22nd.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return {};
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22) return field;
    return {};
}

}  // namespace vireloom
