#pragma once
// One frame of a place as the live place draws it, for the place GPU tests: the effect's passes, then its screen
// pass into a cleared target.
#include <functional>

#include "effect/Effect.h"
#include "render/Geometry.h"

namespace lum {
class RenderDevice;
class RenderTarget;
}  // namespace lum

namespace lum::testing {

// Runs `effect`'s passes at `size`, then its screen pass into `screen`, declared as reading the target `shown`
// answers once the passes are recorded (none when it answers null). False when the device refuses the frame.
bool drawPlaceFrame(RenderDevice& device, EffectModule& effect, RenderTarget& screen, PixelSize size,
                    const std::function<const RenderTarget*()>& shown);

}  // namespace lum::testing
