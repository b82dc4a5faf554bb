#pragma once
#include <string>

#include "Platform/ScreenMetrics.h"

namespace vireloom {

class Bundle;

// Process-wide values read by many screens.
namespace AppValues {

std::string appDisplayName();  // computed once from the main bundle
std::string appVersion();      // computed once from the main bundle
bool isLongScreen();           // from the current screen metrics

std::string displayNameFrom(const Bundle& bundle);
std::string versionFrom(const Bundle& bundle);
bool isLongScreen(ScreenSize size);

}  // namespace AppValues

}  // namespace vireloom
