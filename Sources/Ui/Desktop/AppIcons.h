#pragma once
#include <QString>
#include <optional>

namespace vireloom {

// Stands in for the platform's alternate app icons. The desktop has one icon per window: the
// chosen name picks the window icon (its preview artwork, "AppIcon_2" → "app_icon_2"); no name
// restores the primary one.
class AppIcons {
public:
    static bool supportsAlternateIcons();
    // The name asked for last; none for the primary icon.
    static std::optional<QString> alternateIconName();
    static void setAlternateIconName(const std::optional<QString>& name);
    // At launch: shows the icon chosen before (the stored name; empty for the primary icon), as the
    // platform keeps a chosen icon across launches. Not counted as a request.
    static void restoreChosenIcon(const QString& storedName);
    static int requestCount();
    static void resetForTesting();
};

}  // namespace vireloom
