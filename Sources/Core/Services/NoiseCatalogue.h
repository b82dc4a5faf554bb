#pragma once
#include <vector>

#include "Models/NoiseModel.h"

namespace vireloom {

// The 21 background noises the white-noise screen offers, in its order; each at volume 1.
const std::vector<NoiseModel>& noiseCatalogue();

}  // namespace vireloom
