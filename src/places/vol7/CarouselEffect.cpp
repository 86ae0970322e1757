/*
 * Connects the carousel to the busy-box frame: the base asks for a seed and a state, each heard
 * frame becomes one `CarouselInput` step, and `fillBlock` hands the state's floats on for drawing.
 */
#include "places/vol7/CarouselEffect.h"

#include "hearing/Hearing.h"

namespace lum {

CarouselEffect::~CarouselEffect() = default;

std::uint32_t CarouselEffect::stateSeed(const EffectContext&) const { return busyLaunchSeed(kSeedTag); }

void CarouselEffect::makeState(std::uint32_t seed) { state_ = std::make_unique<CarouselState>(seed); }

void CarouselEffect::hear(const Hearing& hearing) {
  // Until `makeState` has run there is no state to step, and `fillBlock` likewise gives back an
  // empty span.
  if (!state_) return;
  CarouselInput input;
  input.dt = hearing.dt;
  input.beats = hearing.beats;
  input.paused = hearing.paused;
  input.loudness = busyLoudness(hearing.wave);
  if (hearing.bands) input.bands = {hearing.bands, hearing.bandCount};
  input.melodyVoiced = hearing.melodyVoiced;
  input.melodyNote = hearing.melodyNote;
  state_->step(input);
  rememberPicture(hearing);
}

std::span<float> CarouselEffect::fillBlock() {
  if (!state_) return {};
  state_->fillBlock(block_);
  return block_;
}

std::unique_ptr<EffectModule> makeCarousel() { return std::make_unique<CarouselEffect>(); }

}  // namespace lum
