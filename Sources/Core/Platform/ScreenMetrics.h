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
    // The screen for a window whose content may take at most `room` (a desktop screen's available area
    // less the window's frame): the phone's 393 × 852 where it fits, else as wide and as tall as fits. A
    // shorter screen keeps the phone's width, so design sizes keep their scale and the screens lay out as
    // on a shorter phone.
    static ScreenSize fitting(ScreenSize room);
};

}  // namespace vireloom
