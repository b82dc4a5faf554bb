#pragma once
#include "BaseViewModel.h"

namespace vireloom {

// The settings page's view model: the settings store of the base, nothing of its own.
class SettingViewModel : public BaseViewModel {};

}  // namespace vireloom
