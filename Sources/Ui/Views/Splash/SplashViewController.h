#pragma once
#include "Bases/BaseViewController.h"

namespace vireloom {

// The consent splash screen. For now only its type: no app-open ad is shown on return while it is
// the window's root screen.
class SplashViewController : public BaseViewController {
    Q_OBJECT
public:
    SplashViewController() = default;
};

}  // namespace vireloom
