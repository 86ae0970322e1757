#pragma once
// The makers of the volume-7 places built into this program, for the shell to hand to the registry at start.
#include <span>

#include "effect/EffectRegistry.h"

namespace lum {

std::span<const PlaceMaker> volume7Makers();

}  // namespace lum
