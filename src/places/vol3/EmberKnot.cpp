/*
 * Turns each heard frame into Fireknot's uniform block. hear clamps the step, then follows level,
 * bands, flare, melt, chaos and melody with exponential followers and advances three phases. It
 * records a stroke of eight numbers on a fixed schedule into a list kept newest first. Any
 * follower that stops being finite is reset to 0. The clock reaches the shader split against a
 * multiple of 4096.
 */
#include "places/vol3/EmberKnot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "hearing/Heard.h"
#include "os/Log.h"
#include "os/Tunables.h"

namespace lum {
namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kLargestStart = 1e6;

// Smoothstep on [0, 1]: 0.5 maps to 0.5, and 0.25 maps to about 0.156.
float smooth(float u) { return u * u * (3 - 2 * u); }

// x += (target − x)(1 − exp(−step / τ))
void follow(float& x, float target, float step, float tau) { x += (target - x) * (1 - std::exp(-step / tau)); }

float finiteOr0(float value) { return std::isfinite(value) ? value : 0.0f; }

// fmod keeps the sign, so a negative angle stays in (−τ, 0].
double wrapTurn(double angle) { return std::fmod(angle, kTau); }

}  // namespace

std::optional<double> emberClockStart(std::string_view text) {
  const std::optional<double> value = decimalIn(std::string(text));
  // Non-finite values and any start beyond a million seconds either way are refused.
  if (!value || !std::isfinite(*value) || std::fabs(*value) > kLargestStart) return std::nullopt;
  return value;
}

EmberKnot::EmberKnot(const std::array<double, 5>& draws) {
  // The clock starts somewhere in the first 1200 s, and the first stroke is due at once.
  clock_ = nextStroke_ = draws[0] * 1200;
  phaseA_ = draws[1] * kTau;
  phaseB_ = draws[2] * kTau;
  phaseC_ = draws[3] * kTau;
  // The min keeps a draw near 1 at shape 2.
  shape_ = std::min(2, static_cast<int>(draws[4] * 3));
}

// Moving the next stroke along with the clock avoids a catch-up run from the drawn start.
void EmberKnot::startClockAt(double seconds) { clock_ = nextStroke_ = seconds; }

void EmberKnot::followLevel(const Hearing& hearing, float step) {
  if (hearing.wave.empty()) {
    level_ = 0;
    return;
  }
  double sum = 0;
  for (float sample : hearing.wave) sum += std::isfinite(sample) ? double(sample) * sample : 0.0;
  // The RMS counts only finite samples and is measured against a peak that decays with an 8 s time
  // constant. For example, RMS 0.25 under a peak of 0.5 gives level 0.5.
  const float rms = static_cast<float>(std::sqrt(sum / double(hearing.wave.size())));
  peak_ = std::max(peak_ * std::exp(-step / 8), rms);
  level_ = peak_ > 0.00001f ? rms / peak_ : 0.0f;
  follow(smoothLevel_, level_, step, 0.25f);
}

void EmberKnot::followBands(const Hearing& hearing, float step) {
  if (!hearing.uniforms) return;
  const auto band = [](float value) { return std::isfinite(value) ? std::max(value, 0.0f) : 0.0f; };
  const float low = band(hearing.uniforms->low), mid = band(hearing.uniforms->mid), high = band(hearing.uniforms->high);
  lowPeak_ = std::max(lowPeak_ * std::exp(-step / 8), low);
  follow(lowLevel_, lowPeak_ <= 0.000001f ? 0.0f : low / lowPeak_, step, 0.12f);
  const float total = low + mid + high;
  // Near-silent bands leave the share marks as they were.
  if (total <= 0.000001f) return;
  const float share = high / total;
  // The marks snap out to a new extreme and drift back over 12 s. sharePlace_ is where the high
  // share sits between them, with the width held to at least 0.0001.
  if (share < shareLow_) shareLow_ = share; else follow(shareLow_, share, step, 12);
  if (share > shareHigh_) shareHigh_ = share; else follow(shareHigh_, share, step, 12);
  follow(sharePlace_, std::clamp((share - shareLow_) / std::max(shareHigh_ - shareLow_, 0.0001f), 0.0f, 1.0f), step,
         0.4f);
}

void EmberKnot::cleanFollowers() {
  // This runs on paused frames too, so a NaN never reaches the phases or the block.
  for (float* value : {&peak_, &smoothLevel_, &level_, &lowPeak_, &lowLevel_, &shareLow_, &shareHigh_, &sharePlace_,
                       &flare_}) {
    *value = finiteOr0(*value);
  }
}

// A melt starts at a section event while none runs and takes eight beats; at its end the knot has its next
// shape. Answers how far the running melt has come.
float EmberKnot::melt(const Hearing& hearing, float step) {
  // A paused frame never starts a melt, and a negative meltStart_ means no melt is running.
  if (hearing.section != 0 && step > 0 && meltStart_ < 0) {
    meltStart_ = hearing.beats;
    if (chaosLog_) logErr("fireknot melt %.1f s, section %d\n", clock_, hearing.section);
  }
  if (meltStart_ < 0) return 0;
  // Four beats in gives 0.5. At eight beats the shape moves on (0 to 1 to 2 to 0), and this frame
  // reports no melt.
  const float m = static_cast<float>(std::clamp((hearing.beats - meltStart_) / 8, 0.0, 1.0));
  if (m < 1) return m;
  shape_ = (shape_ + 1) % 3;
  meltStart_ = -1;
  return 0;
}

float EmberKnot::followChaos(const Hearing& hearing, float step, float regular) {
  float d = 0;
  if (const Heard* heard = hearing.heard) {
    const float since = heard->sinceOnset;
    // An onset adds 0.5, and so does a fall in the time since the onset, which marks an onset
    // between frames.
    if (heard->onset) {
      lastOnsetAge_ = finiteOr0(since);
      d = 0.5f;
    } else if (std::isfinite(since)) {
      d = since < lastOnsetAge_ ? 0.5f : 0.0f;
      lastOnsetAge_ = since;
    } else {
      lastOnsetAge_ = 0;
    }
  }
  // Busyness decays with a 2 s time constant and is placed between marks that relax over 20 s; the
  // range width is held to at least 1.5.
  busy_ = busy_ + d - busy_ * (1 - std::exp(-step / 2));
  if (busy_ < busyLow_) busyLow_ = busy_; else follow(busyLow_, busy_, step, 20);
  if (busy_ > busyHigh_) busyHigh_ = busy_; else follow(busyHigh_, busy_, step, 20);
  const float place = std::clamp((busy_ - busyLow_) / std::max(busyHigh_ - busyLow_, 1.5f), 0.0f, 1.0f);
  // The target is 0 until place passes 0.7 and full from 0.95, scaled by level up to 0.5. Chaos
  // rises with a 1 s time constant and falls with a 4 s one.
  const float target = std::clamp(4 * (place - 0.7f), 0.0f, 1.0f) * std::clamp(2 * level_, 0.0f, 1.0f);
  follow(chaos_, target, step, chaos_ < target ? 1.0f : 4.0f);
  for (float* value : {&busy_, &busyLow_, &busyHigh_, &chaos_, &lastOnsetAge_}) *value = finiteOr0(*value);
  // This logs when the clock crosses a half-second mark.
  if (chaosLog_ && std::floor(2 * clock_) != std::floor(2 * (clock_ - step))) {
    logErr("fireknot chaos %.1f busy %.2f range %.2f..%.2f place %.2f chaos %.2f regular %.2f\n", clock_, busy_,
           busyLow_, busyHigh_, place, chaos_, regular);
  }
  return place;
}

// Thirty strokes a second of place time, at most eight in one frame: a clock that has run further ahead (a long
// stall, a clock started far off) lets the missed strokes go rather than recording them all at once.
void EmberKnot::recordStrokes(float meltShare, float regular) {
  const float jitter = static_cast<float>(std::fmod(90.0 * smooth(chaos_) * sharePlace_, kTau));
  // The whole number carries the shape and the fraction carries the melt; the 0.999 keeps the
  // value below the next shape.
  const std::array<float, 8> entry = {static_cast<float>(shape_) + 0.999f * smooth(meltShare),
                                      flare_,
                                      regular,
                                      smoothLevel_,
                                      static_cast<float>(wrapTurn(jitter + phaseA_)),
                                      static_cast<float>(wrapTurn(phaseB_ + 0.61 * jitter)),
                                      static_cast<float>(phaseC_),
                                      0.85f * smoothLevel_};
  // copy_backward shifts every stroke one place on and drops the oldest, putting the newest at
  // index 0.
  for (int recorded = 0; clock_ >= nextStroke_; ++recorded) {
    if (recorded == kMostStrokesAFrame) {
      // This puts the next stroke just past the clock on the schedule's grid. With strokes a
      // thirtieth apart and the clock 2.5 s past the next stroke, it lands 76 slots on.
      nextStroke_ += std::floor((clock_ - nextStroke_) / kStrokeSeconds + 1) * kStrokeSeconds;
      break;
    }
    std::copy_backward(uniforms_.strokes.begin(), uniforms_.strokes.end() - 1, uniforms_.strokes.end());
    uniforms_.strokes[0] = entry;
    lastStroke_ = nextStroke_;
    nextStroke_ += kStrokeSeconds;
    strokeCount_ = std::min(strokeCount_ + 1, kStrokes);
  }
}

void EmberKnot::followMelody(const Hearing& hearing, float step) {
  // A non-finite field resets the whole melody.
  if (!std::isfinite(melody_.mean) || !std::isfinite(melody_.slope) || !std::isfinite(melody_.presence)) {
    melody_ = EmberMelody{};
  }
  const float note = hearing.melodyNote;
  if (!std::isfinite(note) || !(hearing.melodyVoiced && hearing.melodyArrived)) {
    melody_.presence *= std::exp(-step / 1.2f);
    return;
  }
  // The first voiced note sets the mean directly, instead of gliding there from the old value.
  if (!melody_.held) melody_.mean = note;
  melody_.held = true;
  follow(melody_.mean, note, step, 8);
  // Slope is the note's distance from its 8 s mean, divided by 12 and held to ±1. Presence rises
  // by 4 a second, so it is full after a quarter second.
  follow(melody_.slope, std::clamp((note - melody_.mean) / 12, -1.0f, 1.0f), step, 0.2f);
  melody_.presence = std::min(1.0f, melody_.presence + 4 * step);
}

void EmberKnot::hear(const Hearing& hearing) {
  const double given = hearing.dt;
  // Paused, non-finite or negative steps count as 0, and one frame is held to at most 0.25 s.
  const float step = hearing.paused || !std::isfinite(given) || given < 0 ? 0.0f : static_cast<float>(std::min(given, 0.25));
  clock_ += step;
  if (step > 0) {
    followLevel(hearing, step);
    followBands(hearing, step);
  }
  cleanFollowers();
  // Phase A turns 0.31 a second in silence and up to 1.26 at full level; B turns at 0.61 of A's
  // rate.
  const double u = step * (0.95 * smoothLevel_ + 0.31);
  phaseA_ = wrapTurn(phaseA_ + u);
  phaseB_ = wrapTurn(phaseB_ + 0.61 * u);
  phaseC_ = wrapTurn(phaseC_ + step * (2.2 * lowLevel_ + 0.1));
  // The flare aims at 0.3 to 1.45 with level, rising with a 0.06 s time constant and falling with
  // a 0.35 s one.
  const float flareTarget = 1.15f * std::clamp(level_, 0.0f, 1.0f) + 0.3f;
  follow(flare_, flareTarget, step, flare_ < flareTarget ? 0.06f : 0.35f);
  const float meltShare = melt(hearing, step);
  // This is 0 while the high share sits in the lower half of its range and rises smoothly to 1 at
  // the top.
  const float regular = smooth(std::clamp((sharePlace_ - 0.5f) * 2, 0.0f, 1.0f));
  if (step > 0) followChaos(hearing, step, regular);
  recordStrokes(meltShare, regular);
  uniforms_.aspect = hearing.height == 0 ? 1.0f : static_cast<float>(hearing.width) / static_cast<float>(hearing.height);
  if (step > 0) followMelody(hearing, step);
  // The pitch lies between 1/√2 and √2 as slope times presence runs from −1 to 1.
  uniforms_.pitch = std::pow(std::sqrt(2.0f), melody_.slope * melody_.presence);
  // A base that is a multiple of 4096 keeps the float clock small, and the last stroke is given
  // against the same base. For example, clock 5000.5 gives 904.5.
  const double base = clock_ - std::fmod(clock_, 4096.0);
  uniforms_.clock = static_cast<float>(std::fmod(clock_, 4096.0));
  uniforms_.lastStroke = static_cast<float>(lastStroke_ - base);
}

}  // namespace lum
