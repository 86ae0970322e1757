#pragma once
// One frame of a place as the live place draws it, for the place GPU tests: the effect's passes, then its screen
// pass into a cleared target.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "render/Geometry.h"

namespace lum {
class DepthState;
class RenderDevice;
class RenderTarget;
}  // namespace lum

namespace lum::testing {

// The screen pass's depth picture and the three depth states the live place hands to drawToScreen: off, on, and
// tested without writing.
struct ScreenDepth {
  std::shared_ptr<RenderTarget> target;
  std::array<std::shared_ptr<DepthState>, 3> states;

  explicit operator bool() const { return target && states[0] && states[1] && states[2]; }
};

// A depth picture of `size` and the three states; empty members where the device refused them.
ScreenDepth makeScreenDepth(RenderDevice& device, PixelSize size);

struct PlaceFrameOptions {
  // The size the effect's passes are encoded at; empty: the screen's.
  PixelSize encoded{};
  // False hands the effect no frame passes, as when the frame cannot take them.
  bool handsPasses = true;
  // The screen pass's depth; none: a pass without depth, handed the three states all the same.
  const ScreenDepth* depth = nullptr;
  // Adds the pictures the screen pass samples; asked once the effect's passes are recorded.
  std::function<void(std::vector<const RenderTarget*>&)> reads;
  // What the screen is cleared to before the place draws: black unless a test needs the live ground.
  std::array<double, 4> clearColour{};
};

// Runs `effect`'s passes, then its screen pass at `size` into `screen`. False when the device refuses the frame.
bool drawPlaceFrame(RenderDevice& device, EffectModule& effect, RenderTarget& screen, PixelSize size,
                    const PlaceFrameOptions& options);

// The same, with the screen pass reading the one target `shown` answers (none when it answers null).
bool drawPlaceFrame(RenderDevice& device, EffectModule& effect, RenderTarget& screen, PixelSize size,
                    const std::function<const RenderTarget*()>& shown);

}  // namespace lum::testing
