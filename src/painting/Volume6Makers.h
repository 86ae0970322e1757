#pragma once
// The makers of the plain paintings of volume 6, for the shell to hand to the registry at start.
#include <span>

#include "effect/EffectRegistry.h"

namespace lum {

std::span<const PlaceMaker> volume6Makers();

}  // namespace lum
