/*
 * Runs the talking animals place. The constructor builds a default state, and create needs a
 * render device and a built pipeline before it reseeds the state. Each hear turns the hearing into
 * a TalkingAnimalsInput, steps the state and writes the picture size into block_[0..1] ahead of
 * the state's own floats. drawToScreen then uploads that block and draws one fullscreen triangle.
 * When verbose, section events and a five-second summary are logged.
 */
#include "places/vol7/TalkingAnimalsEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {

// Seed 0 keeps every default choice, so state() and block() have values before create.
TalkingAnimalsEffect::TalkingAnimalsEffect() : state_(TalkingAnimalsState::make(0)) {}

TalkingAnimalsEffect::~TalkingAnimalsEffect() { pipeline_.reset(); }

bool TalkingAnimalsEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: no render device, so nothing can be drawn.\n", kTag);
    return false;
  }
  pipeline_ = device_->createPipeline("fullscreenVertex", "talkinganimalsFragment", PixelFormat::RGBA16Float, false,
                                      false, false, false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline (%s) could not be built; is the busy boxes' shader library in the app?\n", kTag,
           "talkinganimalsFragment");
    return false;
  }
  // With fixed seeds the tag itself is the seed, so every run makes the same choices.
  state_ = TalkingAnimalsState::make(seedsFixed() ? kSeedTag : seedFor(context.launch, kSeedTag));
  state_.fillUniforms(block_);
  return true;
}

TalkingAnimalsInput TalkingAnimalsEffect::inputFrom(const Hearing& hearing) const {
  TalkingAnimalsInput input;
  const std::span<const float> bands =
      hearing.bands ? std::span<const float>(hearing.bands, hearing.bandCount) : std::span<const float>();
  splitFiveBands(bands, input.bandLevel, input.bandTilt);
  // Without a Heard, the detector strengths and events keep their zero defaults.
  if (const Heard* heard = hearing.heard) {
    input.kickStrength = heard->kickStrength;
    input.hatStrength = heard->hatStrength;
    input.onsetStrength = heard->onsetStrength;
    // The listener's fourth detector is its mid-band onset detector, its level the low-mid strength.
    input.fourthStrength = heard->midStrength;
    input.fourthLevel = heard->lowMidStrength;
    input.fourthEvent = heard->mid;
    input.hat = heard->hat;
  }
  input.kick = hearing.kick;
  input.onset = hearing.onset;
  input.beats = hearing.beats;
  input.section = hearing.section;
  input.melodyVoiced = hearing.melodyVoiced;
  input.melodyNote = hearing.melodyNote;
  input.dt = hearing.dt;
  input.paused = hearing.paused;
  // A missing or non-positive aspect falls back to 16:9.
  input.aspect = hearing.aspect > 0 ? hearing.aspect : 16.0f / 9.0f;
  return input;
}

void TalkingAnimalsEffect::hear(const Hearing& hearing) {
  const TalkingAnimalsInput input = inputFrom(hearing);
  state_.step(input);
  if (hearing.section != 0 && !hearing.paused && verbose()) reportSection(hearing);
  // A zero width or height is written as 1.
  block_[0] = static_cast<float>(std::max<std::uint32_t>(hearing.width, 1));
  block_[1] = static_cast<float>(std::max<std::uint32_t>(hearing.height, 1));
  state_.fillUniforms(block_);
  // Only unpaused, finite frames count, and each adds at most 0.1 s, so a stall moves the report
  // clock by at most 0.1 s.
  if (!hearing.paused && std::isfinite(hearing.dt)) framesSeconds_ += std::clamp(hearing.dt, 0.0, 0.1);
  if (framesSeconds_ - lastReport_ >= 5) {
    // The report time advances even when verbose is off, so turning verbose on keeps the same
    // five-second cadence.
    lastReport_ = framesSeconds_;
    if (verbose()) reportHeard(input);
  }
}

void TalkingAnimalsEffect::reportSection(const Hearing& hearing) const {
  logOut("%s: section %d at %.1f s of frames: star %d%s%s, outfit %d, the last new thing at beat %.0f\n", kTag,
         hearing.section, framesSeconds_, state_.star, state_.hidden ? ", hidden" : "",
         state_.chorusUntil > state_.lastBeats ? ", the chorus" : "", state_.outfit, state_.lastNewThing);
}

void TalkingAnimalsEffect::reportHeard(const TalkingAnimalsInput& input) const {
  const TalkingAnimalsState& s = state_;
  logOut("%s: heard %.4f %.4f %.4f %.4f %.4f (loudest %.4f %.4f %.4f %.4f %.4f)  mouths %.2f %.2f %.2f %.2f %.2f  "
         "loud %.2f  star %d%s\n",
         kTag, input.bandLevel[0], input.bandLevel[1], input.bandLevel[2], input.bandLevel[3], input.bandLevel[4],
         s.bandPeak[0], s.bandPeak[1], s.bandPeak[2], s.bandPeak[3], s.bandPeak[4], s.mouth[0], s.mouth[1],
         s.mouth[2], s.mouth[3], s.mouth[4], s.loudness, s.star, s.sleep > 0.5f ? "  asleep" : "");
}

void TalkingAnimalsEffect::drawToScreen(const ScreenDraw& screen) {
  // Nothing is drawn without a scope, or before create has built the pipeline.
  if (!screen.scope || !pipeline_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(pipeline_);
  // The whole 120-float block is uploaded, including the picture size in floats 0 and 1.
  scope.setUniforms(block_.data(), sizeof(block_));
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeTalkingAnimals() { return std::make_unique<TalkingAnimalsEffect>(); }

}  // namespace lum
