#pragma once
#include "Bases/BaseViewController.h"

namespace vireloom {

// The home screen. For now only the screen that launch and goHome open; its shelf comes later.
class HomeViewController : public BaseViewController {
    Q_OBJECT
public:
    HomeViewController() = default;
};

}  // namespace vireloom
