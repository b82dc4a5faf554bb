#pragma once

namespace vireloom {

// Told the duration chosen in the time popup, in seconds.
class TimerPopupDelegate {
public:
    virtual ~TimerPopupDelegate() = default;
    virtual void didChooseTime(double seconds) = 0;
};

}  // namespace vireloom
