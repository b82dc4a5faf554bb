/*
 * Reads the app's display name and version from a bundle's info strings, with fixed text as the
 * fallback, and tells whether a screen is long. The parameterless forms use the main bundle and
 * current screen metrics, and read the bundle on the first call only.
 */
#include "AppValues.h"

#include "Io/Bundle.h"

namespace vireloom::AppValues {

std::string displayNameFrom(const Bundle& bundle) {
    if (auto name = bundle.infoString("CFBundleDisplayName")) return *name;
    if (auto name = bundle.infoString("CFBundleName")) return *name;
    return "Vireloom";
}

std::string versionFrom(const Bundle& bundle) {
    return bundle.infoString("CFBundleShortVersionString").value_or("Unknown Version");
}

// A height of zero or less returns false before any division.
bool isLongScreen(ScreenSize size) { return size.height > 0 && size.width / size.height < 750.0 / 1334.0; }

std::string appDisplayName() {
    static const std::string name = displayNameFrom(Bundle::main());
    return name;
}

std::string appVersion() {
    static const std::string version = versionFrom(Bundle::main());
    return version;
}

bool isLongScreen() { return isLongScreen(ScreenMetrics::size()); }

}  // namespace vireloom::AppValues
