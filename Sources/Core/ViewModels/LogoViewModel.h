#pragma once
#include "BaseViewModel.h"

namespace vireloom {

// The app-icon chooser's view model: the settings store of the base, nothing of its own.
class LogoViewModel : public BaseViewModel {};

}  // namespace vireloom
