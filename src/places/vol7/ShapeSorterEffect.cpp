/*
 * Connects the shape sorter simulation to its busy-box base. A ShapeSorterState is seeded from the
 * launch and tag 23, then stepped once per hearing with the beats, kick, section, pause, loudness
 * and bands. Its 48-float block is filled on request.
 */
#include "places/vol7/ShapeSorterEffect.h"

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"

namespace lum {

ShapeSorterEffect::~ShapeSorterEffect() = default;

std::uint32_t ShapeSorterEffect::stateSeed(const EffectContext& context) const {
  return seedFor(context.launch, kSeedTag);
}

void ShapeSorterEffect::makeState(std::uint32_t seed) { state_ = std::make_unique<ShapeSorterState>(seed); }

void ShapeSorterEffect::hear(const Hearing& hearing) {
  // Until makeState has run there is no state: hearing does nothing and fillBlock returns an empty
  // span.
  if (!state_) return;
  ShapeSorterInput input;
  input.dt = hearing.dt;
  input.beats = hearing.beats;
  input.kick = hearing.kick;
  input.section = hearing.section;
  input.paused = hearing.paused;
  input.loudness = busyLoudness(hearing.wave);
  if (hearing.bands) input.bands = {hearing.bands, hearing.bandCount};
  state_->step(input);
  rememberPicture(hearing);
}

std::span<float> ShapeSorterEffect::fillBlock() {
  if (!state_) return {};
  state_->fillBlock(block_);
  return block_;
}

std::unique_ptr<EffectModule> makeShapeSorter() { return std::make_unique<ShapeSorterEffect>(); }

}  // namespace lum
