/*
 * Simulates the shape sorter from one frame of hearing at a time. step drops paused frames and
 * clamps dt, then listen runs: it advances the beat count and follows loudness and the band
 * quarters. It also steps the pulses, the box spring and the hole lights, and it decides whether a
 * waiting friend should go. stepCycle then advances the friends' cycle with that trigger, and look
 * eases the gaze. fillBlock reads the result and writes floats 3 to 47 for drawing, leaving the
 * caller's first three floats as they are.
 */
#include "places/vol7/ShapeSorterState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kBoxMiddleY = -0.4375f;

// x follows `target` with `rise` going up and `fall` going down.
void follow(float& x, float target, double dt, double rise, double fall) {
  // Exponential smoothing: each call closes the fraction 1 - exp(-dt/tau) of the gap. With dt =
  // tau that is about 63%, and with dt = 0 nothing moves.
  x += (target - x) * static_cast<float>(1 - std::exp(-dt / (target > x ? rise : fall)));
}

void follow(float& x, float target, double dt, double seconds) { follow(x, target, dt, seconds, seconds); }

// A pulse below 0 is cut to 0; otherwise it falls toward 0.
void fade(float& pulse, double dt, double seconds) {
  // A negative pulse snaps to 0 instead of easing up.
  if (pulse < 0) {
    pulse = 0;
  } else {
    follow(pulse, 0.0f, dt, seconds);
  }
}

float unitClamp(float x) { return std::clamp(x, 0.0f, 1.0f); }

float smoothstep(float u) { return u * u * (3 - 2 * u); }

float relativeTo(SorterPeak& peak, double value, double dt) {
  // The peak decays first and is then raised to the new value. It never goes below the floor,
  // which also keeps the division non-zero. Example: with the floor 0.02 as the peak, a value of
  // 0.01 gives 0.5.
  if (dt > 0) peak.peak *= std::exp(-dt / peak.seconds);
  peak.peak = std::max(peak.floor, std::max(peak.peak, value));
  return static_cast<float>(std::clamp(value / peak.peak, 0.0, 1.0));
}

}  // namespace

ShapeSorterState::ShapeSorterState(std::uint32_t seed) {
  // Each quarter's peak is {seconds 6, floor 0.02, starting peak 0.02}.
  quarterPeak_.fill({6, 0.02, 0.02});
  constexpr SorterPoint homes[4] = {{-0.95f, 0.3f}, {-0.32f, 0.55f}, {0.32f, 0.55f}, {0.95f, 0.3f}};
  constexpr float turns[4] = {0, 0.3f, -0.26f, 0.34f};
  for (int k = 0; k < 4; ++k) {
    SorterFriend& friendK = friends_[k];
    friendK.home = friendK.pos = homes[k];
    friendK.homeTurn = friendK.turn = turns[k];
  }
  // One xorshift step mixes the seed before formation_ takes rng_ % 3, a value in 0..2.
  rng_ = seed;
  xorshift32(rng_);
  formation_ = rng_ % 3;
}

float ShapeSorterState::holeX(int k) { return 0.3f * (static_cast<float>(k) - 1.5f) * 0.94f * 0.65f; }

SorterPoint ShapeSorterState::gazeOf(SorterPoint at) {
  const float towardX = 0 - at.x;
  const float towardY = kBoxMiddleY - at.y;
  // The 0.001 floor avoids a division by zero; a friend exactly at the box middle gets a gaze of
  // (0, 0).
  const float distance = std::max(0.001f, std::hypot(towardX, towardY));
  return {0.8f * towardX / distance, 0.8f * towardY / distance};
}

void ShapeSorterState::step(const ShapeSorterInput& input) {
  // A paused frame changes nothing, not even the beat bookkeeping.
  if (input.paused) return;
  // A non-finite dt counts as 0, and a gap longer than a second counts as one second.
  const double dt = std::isfinite(input.dt) ? std::clamp(input.dt, 0.0, 1.0) : 0.0;
  bool newBeat = false;
  const bool trigger = listen(input, dt, newBeat);
  stepCycle(trigger, newBeat);
  look(dt);
}

bool ShapeSorterState::listen(const ShapeSorterInput& input, double dt, bool& newBeat) {
  const bool finite = std::isfinite(input.beats);
  // A backward jump or a jump of more than 4 beats counts as no advance, so a restarted or
  // skipping beat clock cannot rush the cycle. Example: from 3.9 to 4.1, newBeat is set because
  // the floor goes from 3 to 4.
  double advance = finite && haveBeats_ ? input.beats - lastBeats_ : 0.0;
  if (advance < 0 || advance > 4) advance = 0;
  if (finite) {
    lastBeats_ = input.beats;
    haveBeats_ = true;
  }
  const double old = beatTotal_;
  beatTotal_ = old + advance;
  newBeat = std::floor(beatTotal_) > std::floor(old);

  // Loudness goes first because followQuarters gates on playing_. stepHoles then uses the level_
  // values updated here.
  followLoudness(input.loudness, dt);
  followQuarters(input.bands, dt);
  if (input.kick) lastKickBeat_ = beatTotal_;

  bool trigger = false;
  if (playing_ > 0.5f && phase_ == Dropping) {
    bool halfwayHop = false;
    bool anyWaiting = false;
    for (const SorterFriend& f : friends_) {
      // A hop lasts 6 beats, and no new trigger is allowed during its first 3.
      if (f.mode == SorterFriend::Hopping && (beatTotal_ - f.since) / 6 < 0.5) halfwayHop = true;
      if (f.mode == SorterFriend::Waiting) anyWaiting = true;
    }
    if (!halfwayHop && anyWaiting) {
      // A kick triggers the drop. Without one, a new beat triggers it once more than 4 beats have
      // passed since the last kick. lastKickBeat_ starts at -1e9, so the beat fallback works from
      // the start.
      trigger = input.kick || (newBeat && beatTotal_ - lastKickBeat_ > 4);
    }
  }
  // The section is an event of one frame: it sets the pulses once, and they fade from there.
  if (playing_ > 0.5f && input.section != 0) sectionPulse_ = liftPulse_ = 1;
  stepPulses(dt);
  stepSpring(dt);
  stepHoles(dt, newBeat);
  return trigger;
}

void ShapeSorterState::followLoudness(float loudness, double dt) {
  const float heard = std::isfinite(loudness) ? unitClamp(loudness) : 0.0f;
  const float relative = relativeTo(loudPeak_, heard, dt);
  // Anything at or below 0.01 is treated as silence, whatever its relative level.
  follow(relLoud_, heard > 0.01f ? relative : 0.0f, dt, 0.05, 0.6);
  // playing_ rises toward 1 within about 0.3 s while relLoud_ is above 0.08 and falls over about 2
  // s. Elsewhere playing_ > 0.5 is the test for playing.
  follow(playing_, relLoud_ > 0.08f ? 1.0f : 0.0f, dt, 0.3, 2);
}

void ShapeSorterState::followQuarters(std::span<const float> bands, double dt) {
  const std::size_t count = bands.size();
  // The bands are split into four integer-divided slices; for 10 bands the edges are 0, 2, 5, 7
  // and 10. An empty span gives every quarter a mean of 0.
  const std::size_t edges[5] = {0, count / 4, count / 2, 3 * count / 4, count};
  for (std::size_t q = 0; q < 4; ++q) {
    double sum = 0;
    for (std::size_t i = edges[q]; i < edges[q + 1]; ++i) {
      if (std::isfinite(bands[i])) sum += std::max(0.0f, bands[i]);
    }
    const std::size_t length = edges[q + 1] - edges[q];
    const double mean = length > 0 ? sum / double(length) : 0.0;
    const float relative = relativeTo(quarterPeak_[q], mean, dt);
    follow(level_[q], playing_ > 0.5f ? relative : 0.0f, dt, 0.4, 0.9);
  }
}

void ShapeSorterState::stepPulses(double dt) {
  fade(sectionPulse_, dt, 0.35);
  fade(liftPulse_, dt, 0.8);
  fade(dropPulse_, dt, 0.6);
  // The second glow follows the first, so the section pulse reaches sectionGlow2_ smoothed twice.
  follow(sectionGlow_, sectionPulse_, dt, 0.15);
  follow(sectionGlow2_, sectionGlow_, dt, 0.15);
  follow(lift_, liftPulse_, dt, 0.2);
  follow(flashLevel_, dropPulse_, dt, 0.15);
}

void ShapeSorterState::stepSpring(double dt) {
  // Sub-steps of at most 1/30 s keep the stiff spring stable; dt = 0.1 gives 3 steps of about
  // 0.033 s. Speed is updated before position (semi-implicit Euler). A spring at rest stays at
  // rest.
  const int steps = std::max(1, static_cast<int>(std::ceil(dt * 30)));
  const float h = static_cast<float>(dt / steps);
  for (int i = 0; i < steps; ++i) {
    springSpeed_ += h * (-101.06476f * springPos_ - 10.053097f * springSpeed_);
    springPos_ += h * springSpeed_;
  }
}

void ShapeSorterState::stepHoles(double dt, bool newBeat) {
  const bool playing = playing_ > 0.5f;
  const auto beatShape = static_cast<float>((1 - std::cos(2 * kPi * beatTotal_)) / 2);
  const auto beatNumber = static_cast<std::int64_t>(std::floor(beatTotal_));
  for (int k = 0; k < 4; ++k) {
    // Each new beat lights hole beatNumber mod 4, so beat 6 lights hole 2. The double modulo keeps
    // the index in 0..3 for negative numbers too.
    if (newBeat && playing && ((beatNumber % 4) + 4) % 4 == k) flash_[k] = 1;
    fade(flash_[k], dt, 0.3);
    follow(lightMid_[k], flash_[k], dt, 0.08);
    follow(light_[k], lightMid_[k], dt, 0.08);
    // beatShape is 0 on whole beats and 1 on half beats. Its height runs from 0.25 to 1 with the
    // quarter's level.
    follow(wiggle_[k], playing ? (0.25f + 0.75f * level_[k]) * beatShape : 0.0f, dt, 0.06);
  }
}

void ShapeSorterState::look(double dt) {
  SorterPoint seen{0, 0.35f};
  for (const SorterFriend& f : friends_) {
    // The last hopping or dropping friend in array order is the one watched.
    if (f.mode == SorterFriend::Hopping || f.mode == SorterFriend::Dropping) seen = f.pos;
  }
  float targetX = 0;
  float targetY = 0;
  if (phase_ == ClimbingOut || phase_ == Dancing) {
    targetY = std::clamp(0.6f * lift_ + 0.9861111f, -1.0f, 1.0f);
  } else {
    targetX = std::clamp(seen.x / 0.9f, -1.0f, 1.0f);
    targetY = std::clamp(0.6f * lift_ + (seen.y - kBoxMiddleY) / 0.9f, -1.0f, 1.0f);
  }
  follow(lookX_, targetX, dt, 0.12);
  follow(lookY_, targetY, dt, 0.12);
}

void ShapeSorterState::fillBlock(std::span<float, kBlockFloats> block) const {
  // Zeroing from index 3 leaves the caller's view frame alone and leaves indices 5 and 7 at 0.
  std::fill(block.begin() + 3, block.end(), 0.0f);
  block[3] = playing_;
  block[4] = std::clamp(springPos_, -0.6f, 1.2f);
  block[6] = open_;
  block[8] = lookX_;
  block[9] = lookY_;
  // This ramp is 0 up to playing_ = 0.12 and reaches 1 at 0.55.
  block[10] = smoothstep(unitClamp((playing_ - 0.12f) / 0.43f));
  block[11] = 0.55f + 0.45f * flashLevel_;
  for (std::size_t k = 0; k < 4; ++k) {
    const SorterFriend& f = friends_[k];
    block[12 + 4 * k] = f.pos.x;
    block[13 + 4 * k] = f.pos.y;
    block[14 + 4 * k] = f.turn;
    float sinking = 0;
    if (f.mode == SorterFriend::Inside) {
      sinking = 1;
    } else if (f.mode == SorterFriend::Dropping) {
      sinking = unitClamp(f.drop);
    } else if (phase_ == ClimbingOut) {
      // While the box is climbing out, every friend that is neither inside nor dropping is marked
      // -1.
      sinking = -1;
    }
    block[15 + 4 * k] = sinking;
    block[28 + 4 * k] = wiggle_[k];
    block[29 + 4 * k] = light_[k];
    const SorterPoint gaze = gazeOf(f.pos);
    block[30 + 4 * k] = gaze.x;
    block[31 + 4 * k] = gaze.y;
    // Friend k fills 12+4k..15+4k, 28+4k..31+4k and 44+k, which together cover indices 12 to 47.
    block[44 + k] = f.size;
  }
}

}  // namespace lum
