#pragma once

namespace vireloom {

class DisposeBag;
class ScreenHeader;
class ViewController;

// Back pops `screen` from its navigation stack (only while it is the top screen there) and close
// dismisses it, both animated; taps are throttled to 300 ms (latest wins) on the main scheduler and
// dropped once the screen is gone. The subscriptions go into `bag`.
void bindHeaderNavigation(ViewController& screen, ScreenHeader& header, DisposeBag& bag);

}  // namespace vireloom
