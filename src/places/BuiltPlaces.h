#pragma once
// Every place built into this program, one list for the registry (`providePlaceMakers`): the shell, lum-place
// and the benchmarks hand over the same places.
#include <span>

#include "effect/EffectRegistry.h"

namespace lum {

std::span<const PlaceMaker> builtPlaceMakers();

}  // namespace lum
