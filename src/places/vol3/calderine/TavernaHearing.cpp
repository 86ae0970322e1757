// Calderine y Urnella's frame as heard: the music time, the bake target's size, loudness, the throws, the urns'
// sway, the bar, the cat and the donkey, and the amphora breaking and standing up again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/vol3/calderine/TavernaEffect.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// musicTime_ never reaches this value, so while the amphora is down, hearUrns' clock counts up
// from the break.
constexpr double kDown = 1e18;  // the stood-up time while the amphora lies broken

}  // namespace

void TavernaEffect::sizeBake(const Hearing& hearing) {
  if (!device_) return;
  // The target is rebuilt only when the size changes, and that forces a new bake.
  if (bake_ && bake_->description().width == hearing.width && bake_->description().height == hearing.height) {
    return;
  }
  bake_ = device_->createRenderTarget(describePicture(hearing.width, hearing.height, PixelFormat::RGBA16Float));
  baked_ = false;
}

void TavernaEffect::hearLoudness(const Hearing& hearing, double dt) {
  peak_ = level_ = 0;
  // When paused or when no wave arrives, peak and level read 0, and the ceiling and smoothed
  // loudness keep their values.
  if (hearing.paused || hearing.wave.empty()) return;
  double squares = 0;
  for (float sample : hearing.wave) {
    peak_ = std::max(peak_, std::fabs(sample));
    squares += double(sample) * sample;
  }
  level_ = float(std::sqrt(squares / double(hearing.wave.size())));
  // The ceiling decays with an 8 s time constant but never drops below the current level. Level
  // 0.1 under a ceiling of 0.2 gives a relative loudness of 0.5, which smoothLoud_ approaches with
  // a 0.25 s time constant.
  ceiling_ = std::max(float(ceiling_ * std::exp(-dt / 8)), level_);
  const float relative = ceiling_ > 1e-5f ? level_ / ceiling_ : 0.0f;
  smoothLoud_ += (relative - smoothLoud_) * float(1 - std::exp(-4 * dt));
}

void TavernaEffect::hearUrns(const Hearing& hearing, double dt) {
  const float fade = float(std::exp(-dt / 0.35));
  const float kick = hearing.heard ? std::min(1.0f, 0.6f * hearing.heard->kickStrength) : 0.0f;
  const float hat = hearing.heard ? std::min(1.0f, 0.9f * hearing.heard->hatStrength) : 0.0f;
  // Glows jump up to each new hit and fade with a 0.35 s time constant.
  kickGlow_ = std::max(kickGlow_ * fade, kick);
  hatGlow_ = std::max(hatGlow_ * fade, hat);
  const double whole = std::floor(hearing.beats);
  float s = float(std::sin(std::numbers::pi * (hearing.beats - whole)));
  // A half-sine over each beat, flipped on odd beats, makes the urns sway one way and back: beats
  // 2.5 give +1, beats 3.5 give -1.
  if (std::fmod(whole, 2.0) != 0) s = -s;
  const bool beating = hearing.rate > 0;
  // With a beat rate, a quarter of the sway remains even without hits; without one, the sway is
  // only as large as the glow.
  const float u = s * (beating ? 0.25f + 0.75f * kickGlow_ : kickGlow_) * 0.07f;
  const float v = -s * (beating ? 0.25f + 0.75f * hatGlow_ : hatGlow_) * 0.11f;
  const AmphoraTimes& amphora = throws_.amphora();
  const double clock =
      musicTime_ < amphora.stoodUp ? musicTime_ - amphora.broken : -(musicTime_ - amphora.stoodUp);
  block_.rows[89] = {u, 0.3f * u, kickGlow_ * 0.14f, -100};
  block_.rows[90] = {v, 0.3f * v, hatGlow_ * 0.14f, float(clock)};
}

// Counts a new bar and forgets a melody note that was not heard again; answers whether this frame began a bar.
bool TavernaEffect::hearBar(const Hearing& hearing) {
  bool newBar = false;
  if (std::isfinite(hearing.beats)) {
    // A bar is four beats. The first finite reading only records the bar, and a change counts as a
    // new bar only while the beat rate is above 0.
    const double barFloor = std::floor(hearing.beats / 4);
    newBar = haveBar_ && barFloor != lastBarFloor_ && hearing.rate > 0;
    lastBarFloor_ = barFloor;
    haveBar_ = true;
  }
  if (newBar) {
    ++bar_;
    // On a new bar, a 25% draw drops the held melody note unless a note was heard this very frame.
    if (terraceDraw(bar_ + barSeed_, 0x30D2F9) < 0.25f && !pitchFresh_) pitch_ = -1;
  }
  pitchFresh_ = false;
  return newBar;
}

void TavernaEffect::stepCat(const Hearing& hearing, bool newBar) {
  // Dared by silence, by a quieter section or by a 20% draw on a new bar. The quiet value here
  // comes from the donkey's previous frame, since the donkey steps after the cat.
  cat_.dare(donkey_.quiet == 2 || hearing.section == 2 ||
            (newBar && terraceDraw(bar_ + barSeed_, 0x2BE141) < 0.2f));
  cat_.step({musicTime_, bar_, donkey_.quiet}, throws_, block_);
}

// Whether a plate threatens the donkey's head or body anywhere along the next 2.5 units of its way, at the time
// it would get there.
bool TavernaEffect::dangerAhead() const {
  if (!donkey_.crossing) return false;
  const float x = donkey_.x();
  // Samples every 0.05 s up to 2.5 s ahead. The donkey's position moves 0.9 units a second, which
  // covers up to 2.25 units, with one probe for the head and one for the body.
  for (int step = 0; step <= 50; ++step) {
    const float along = 0.05f * float(step);
    const float e = x - 0.9f * along;
    const float time = float(musicTime_) + along;
    if (throws_.danger({e - 0.75f, 1.3f, 7.95f}, time, block_)) return true;
    if (throws_.danger({e - 0.1f, 0.95f, 7.95f}, time, block_)) return true;
  }
  return false;
}

void TavernaEffect::stepDonkey(const Hearing& hearing, double dt, bool newBar) {
  DonkeyInputs in;
  in.dt = dt;
  in.peak = peak_;
  in.level = level_;
  in.beating = hearing.rate > 0;
  in.newBar = newBar;
  in.barId = bar_ + barSeed_;
  in.section = hearing.section;
  in.dangerAhead = dangerAhead();
  // The draw is keyed by crossings, so it stays fixed for a whole wait.
  in.lookDraw = terraceDraw(lookSeed_ + donkey_.crossings, 0x1F84F5);
  // The first-crossing time fires once, then is disarmed. A forced x instead forces a start on
  // every frame the donkey is not crossing.
  if (donkeyFirst_ >= 0 && musicTime_ >= donkeyFirst_) {
    in.forced = true;
    donkeyFirst_ = -1;
  } else {
    in.forced = donkeyForced_ && !donkey_.crossing;
  }
  // The section counter advances only on frames that report a section.
  in.sectionDraw = hearing.section != 0 ? double(terraceDraw24(sectionCounter_++, 0x9E4020BB)) : 1.0;
  in.dare = !donkey_.crossing && std::getenv("LUM_TAV_DONKEY_DARE") != nullptr;
  const bool wasCrossing = donkey_.crossing;
  donkey_.step(in);
  // Applied after step, which has just reset walked to 0, and only on the frame a forced crossing
  // begins.
  if (donkey_.crossing && !wasCrossing && in.forced) donkey_.walked = 9.5f - donkeyStartX_;
  donkey_.log(musicTime_, bar_, hearing.section);
  const GestureValues pose = gestureValues(donkey_.stand, donkeyGesture(donkey_.gestures, donkey_.crossings),
                                           donkey_.stoodTime - donkey_.gestureStart);
  block_.rows[84] = {donkey_.x(), 0.05f, 7.95f, std::numbers::pi_v<float>};
  // The first value is a phase that goes once around the circle per 1.1 units walked.
  block_.rows[85] = {donkey_.walked * 2 * std::numbers::pi_v<float> / 1.1f, donkey_.stand, float(musicTime_),
                     donkey_.crossing ? 1.0f : 0.0f};
  block_.rows[86] = {pose.look, pose.ears, pose.wiggle, pose.shake};
}

void TavernaEffect::hearAmphora(bool newBar) {
  AmphoraTimes& amphora = throws_.amphora();
  // A pending time of 0 or more is a scheduled break. Reaching it marks the amphora broken and
  // down.
  if (amphora.pending >= 0 && musicTime_ >= amphora.pending) {
    amphora.broken = amphora.pending;
    amphora.pending = -1;
    amphora.stoodUp = kDown;
    if (std::getenv("LUM_TAV_THROW_LOG")) logErr("amphora broke %.2f\n", musicTime_);
  } else if (amphora.stoodUp == kDown && newBar && terraceDraw(bar_ + barSeed_, 0x2D1DAF) < 0.1f &&
             musicTime_ - amphora.broken >= 2) {
    amphora.stoodUp = musicTime_;
    if (std::getenv("LUM_TAV_THROW_LOG")) logErr("amphora stood up %.2f (bar %u)\n", musicTime_, bar_);
  }
}

void TavernaEffect::hear(const Hearing& hearing) {
  const double dt = hearing.dt;
  // Music time advances only while unpaused, but row 0 and the bake size are updated every frame.
  if (!hearing.paused) musicTime_ += dt;
  block_.rows[0] = {hearing.height ? float(hearing.width) / float(hearing.height) : 1.0f, float(musicTime_),
                    float(hearing.width), 0};
  sizeBake(hearing);
  const Heard* heard = hearing.heard;
  if (!hearing.paused && heard) {
    throws_.gather(heard->kickStrength, heard->lowMidStrength, heard->midStrength, heard->hatStrength);
  }
  if (hearing.melodyVoiced) {
    pitch_ = hearing.melodyNote;
    pitchFresh_ = true;
  }
  hearLoudness(hearing, dt);
  // When paused, everything after loudness waits. Loudness has already set peak and level to 0 for
  // this frame.
  if (hearing.paused) return;
  // The throws are heard only once a baked picture exists.
  if (baked_) {
    throws_.hear(hearing.beats, heard && heard->kick, heard ? heard->kickStrength : 0.0f,
                 {musicTime_, pitch_, smoothLoud_}, block_);
  }
  hearUrns(hearing, dt);
  // The bar is counted before the cat, donkey and amphora, which all use newBar and bar_.
  const bool newBar = hearBar(hearing);
  stepCat(hearing, newBar);
  stepDonkey(hearing, dt, newBar);
  hearAmphora(newBar);
}

}  // namespace lum
