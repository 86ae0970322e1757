#pragma once
// The makers of the volume-4 places built into this program, for the shell to hand to the registry at start
// (`providePlaceMakers`).
#include <span>

#include "effect/EffectRegistry.h"

namespace lum {

std::span<const PlaceMaker> volume4Makers();

}  // namespace lum
