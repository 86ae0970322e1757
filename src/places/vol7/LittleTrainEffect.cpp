/*
 * Copies each frame's hearing into a `LittleTrainInput`, steps the train state and packs that
 * state into the uniform block. `hear` does nothing, and `fillBlock` returns an empty span, until
 * `makeState` has made the state.
 */
#include "places/vol7/LittleTrainEffect.h"

#include "hearing/Hearing.h"

namespace lum {

LittleTrainEffect::~LittleTrainEffect() = default;

// The train has no random parts: the seed is not used.
void LittleTrainEffect::makeState(std::uint32_t) { state_ = std::make_unique<LittleTrainState>(); }

void LittleTrainEffect::hear(const Hearing& hearing) {
  if (!state_) return;
  LittleTrainInput input;
  input.dt = hearing.dt;
  input.beats = hearing.beats;
  input.kick = hearing.kick;
  input.section = hearing.section;
  input.paused = hearing.paused;
  // The loudness is taken from the waveform rather than from the bands.
  input.loudness = busyLoudness(hearing.wave);
  if (hearing.bands) input.bands = {hearing.bands, hearing.bandCount};
  input.aspect = hearing.aspect;
  state_->step(input);
  rememberPicture(hearing);
}

std::span<float> LittleTrainEffect::fillBlock() {
  if (!state_) return {};
  state_->fillBlock(block_);
  return block_;
}

std::unique_ptr<EffectModule> makeLittleTrain() { return std::make_unique<LittleTrainEffect>(); }

}  // namespace lum
