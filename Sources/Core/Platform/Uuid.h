#pragma once
#include <string>

namespace vireloom {

// A new random (version 4) UUID in its 36-character text form, lower case.
std::string makeUuidString();

}  // namespace vireloom
