/*
 * Feeds the hearing to a RingStackerState, which BusyBoxEffect creates with a launch seed, and
 * hands the state's float block back for drawing. Until the state exists, hear and fillBlock do
 * nothing.
 */
#include "places/vol7/RingStackerEffect.h"

#include <cmath>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"

namespace lum {

RingStackerEffect::~RingStackerEffect() = default;

// The context is unused; the seed comes from busyLaunchSeed and kSeedTag alone.
std::uint32_t RingStackerEffect::stateSeed(const EffectContext&) const { return busyLaunchSeed(kSeedTag); }

void RingStackerEffect::makeState(std::uint32_t seed) { state_ = std::make_unique<RingStackerState>(seed); }

void RingStackerEffect::hear(const Hearing& hearing) {
  if (!state_) return;
  RingStackerInput input;
  input.dt = hearing.dt;
  input.beats = hearing.beats;
  input.rate = std::isfinite(hearing.rate) ? hearing.rate : 0;
  input.trackerBeats = std::isfinite(hearing.trackerBeats) ? hearing.trackerBeats : 0;
  input.trackerLocked = hearing.trackerLocked;
  // An onset or kick from either the hearing or its Heard counts. Rate and tracker beats are
  // zeroed if non-finite, while beats and dt are passed raw for the state to check.
  input.onset = hearing.onset || (hearing.heard && hearing.heard->onset);
  input.kick = hearing.kick || (hearing.heard && hearing.heard->kick);
  input.section = hearing.section;
  input.paused = hearing.paused;
  input.loudness = busyLoudness(hearing.wave);
  if (hearing.bands) input.bands = {hearing.bands, hearing.bandCount};
  state_->step(input);
  rememberPicture(hearing);
}

std::span<float> RingStackerEffect::fillBlock() {
  if (!state_) return {};
  state_->fillBlock(block_);
  return block_;
}

std::unique_ptr<EffectModule> makeRingStacker() { return std::make_unique<RingStackerEffect>(); }

}  // namespace lum
