#pragma once

namespace vireloom {

struct ScreenSize {
    double width = 393;
    double height = 852;
};

// The logical size of the phone screen the app lays out for. The UI sets the real window's;
// tests set any size.
class ScreenMetrics {
public:
    static ScreenSize size();
    static void setSize(ScreenSize size);
    // Width / 393: the factor design sizes are scaled by.
    static double scale();
};

}  // namespace vireloom
