#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "Io/Bundle.h"

namespace vireloom::test {

// The remote configuration the app ships (categories, prompts, switches), as a document for
// startStoresWithRemoteConfig.
inline std::string bundledRemoteConfig() {
    std::ifstream in(Bundle::main().resourcesDir() / "RemoteConfigDefaults.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vireloom::test
