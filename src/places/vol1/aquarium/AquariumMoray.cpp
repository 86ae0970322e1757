/*
 * Animates the tank's moray: each update moves it in and out of its lair, plays yawns, picks where
 * to look (often a nearby goldfish), snaps on strong kicks, breathes, and opens its jaw with the
 * bass, then pose rebuilds its vertices. Every random choice comes from a generator seeded from
 * the constructor's seed, and smoothNoise1 adds slow drift to sway and gaze. update runs the steps
 * in a fixed order, so the gape it sets last already uses this frame's yawn and snap.
 */
#include "places/vol1/aquarium/AquariumMoray.h"

#include <algorithm>
#include <cmath>

#include "places/vol1/aquarium/TankSand.h"

namespace lum {
namespace {

constexpr MorayGaze kRestAim{-0.35994852f, -0.10029834f};
constexpr float kLeastYaw = -1.1599486f;
// The gaze's yaw range; chooseGaze accepts a fish up to 0.25 beyond each end, and stepGaze clamps
// back into it.
constexpr float kMostYaw = 0.14005148f;

float lattice(std::uint32_t seed, std::int64_t k) {
  const auto u = static_cast<std::uint64_t>(k);
  const auto low = static_cast<std::uint32_t>(u * 0x9E3779B9u);
  const auto high = static_cast<std::uint32_t>((u * 0x85EBCA6Bull) >> 32);
  std::uint32_t h = low ^ seed ^ high;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  // The low 24 bits are XORed with the top 16, which stays within 24 bits, so dividing by 2^24
  // gives a value in [0, 1).
  return static_cast<float>((h & 0xFFFFFFu) ^ (h >> 16)) / 16777216.0f;
}

float lerpf(float a, float b, float k) { return a + (b - a) * k; }

void spring(float& value, float& speed, float goal, float stiffness, float damping, float dt) {
  speed += dt * (stiffness * (goal - value) - damping * speed);
  // Speed is updated before the value, and the value then moves with the new speed.
  value += dt * speed;
}

}  // namespace

float smoothNoise1(std::uint32_t seed, double x) {
  const double fi = std::floor(x);
  const auto i = static_cast<std::int64_t>(fi);
  const auto f = static_cast<float>(x - fi);
  const float f2 = f * f, f3 = f2 * f;
  // A cubic B-spline over four lattice values: the weights sum to 1, so the result stays in [0,
  // 1), and at f = 0 they are 1/6, 4/6, 1/6 and 0.
  return lattice(seed, i - 1) * (1 - f) * (1 - f) * (1 - f) / 6 + lattice(seed, i) * (3 * f3 - 6 * f2 + 4) / 6 +
         lattice(seed, i + 1) * (-3 * f3 + 3 * f2 + 3 * f + 1) / 6 + lattice(seed, i + 2) * f3 / 6;
}

AquariumMoray::AquariumMoray(std::uint32_t seed)
    : noiseSeed_(seed * 0x85EBCA6Bu + 0xA97288EDu), gaze_(kRestAim), target_(kRestAim), from_(kRestAim),
      chosen_(kRestAim) {
  // A row-major 3 x 4 transform with scale 1.5 and the moray placed at x 0.14, z -0.5 on the
  // sand's height there; update reads its place from entries 3, 7 and 11.
  transform_ = {1.5f, 0, 0, 0.14f, 0, 1.5f, 0, tankSandBase(0.14f, -0.5f, seed), 0, 0, 1.5f, -0.5f};
  const std::uint32_t s0 = (seed + 1) * 0x9E3779B9u;
  // A seed that would XOR to zero is replaced by 1, so the generator never starts from zero.
  random_ = s0 == 0x6D2B79F5u ? 1u : s0 ^ 0x6D2B79F5u;
  gazeNext_ = 1.5f + 5.0f * draw();
  breathRate_ = 0.35f + 0.4f * draw();
  yawnWait_ = 16.0f + 29.0f * draw();
  outWait_ = 30.0f + 50.0f * draw();
  vertices_.resize(kMorayVertices);
  pose();
}

float AquariumMoray::draw() { return tankDraw(random_); }

TriangleMesh AquariumMoray::mesh() const {
  const auto indices = morayIndices();
  return {vertices_, {indices.begin(), indices.end()}};
}

void AquariumMoray::update(float dt, const TankMusic& music, bool playing, std::span<const TankVec> fish) {
  dt = heldStep(dt);
  clock_ += dt;
  // Calm rises while nothing plays and falls while it does, taking 3 seconds to cross from 0 to 1.
  calm_ = std::clamp(calm_ + (playing ? -dt : dt) / 3.0f, 0.0f, 1.0f);
  const float calm = smootherstep(calm_);
  const TankVec place{transform_[3], transform_[7], transform_[11]};
  fishCount_ = 0;
  for (const TankVec& p : fish) {
    if (fishCount_ >= static_cast<int>(fish_.size())) break;
    if (!std::isfinite(p.x + p.y + p.z)) continue;
    // Fish are taken into the moray's own frame: offset from its place and divided by its scale
    // 1.5. Non-finite positions are skipped and the count is capped at fish_'s size.
    fish_[static_cast<std::size_t>(fishCount_++)] = (p - place) * (1.0f / 1.5f);
  }
  stepLair(dt, playing);
  stepYawn(dt, playing);
  stepGaze(dt, playing, calm);
  swayPhase_ = static_cast<float>(
      std::fmod(swayPhase_ + dt * (0.7f + 1.2f * smoothNoise1(noiseSeed_ + 2, clock_ * 0.08)), 6.283185307179586));
  stepSnap(dt, music);
  breathPhase_ += dt * breathRate_;
  if (breathPhase_ >= 1) {
    breathPhase_ -= std::floor(breathPhase_);
    breathRate_ = 0.35f + 0.4f * draw();
    breathDepth_ = 0.5f + draw();
  }
  const float k = std::cos(kTankTwoPi * breathPhase_);
  const float bass = std::isfinite(music.bassLevel) && music.bassLevel > 0 ? music.bassLevel : 0.0f;
  // The bass peak halves every 6 seconds but never drops below the current bass or 0.015, so the
  // ratio below never divides by zero.
  bassPeak_ = std::max({bass, 0.015f, bassPeak_ * std::exp(-dt * 0.6931472f / 6.0f)});
  const float goal = 0.09f + (1 - k) * 0.5f * (breathDepth_ * 0.06f) * (1 + 0.8f * calm) +
                     0.6f * smootherstep((bass / bassPeak_ - 0.45f) / 0.55f) + 0.25f * snap_ + 0.5f * yawn_;
  // Stiffness 324 and damping 36 = 2 x 18 make the jaw spring critically damped; the goal is
  // capped at 0.8 and the gape clamped to [0, 0.8].
  gapeSpeed_ += dt * (324.0f * (std::min(goal, 0.8f) - gape_) - 36.0f * gapeSpeed_);
  gape_ = std::clamp(gape_ + dt * gapeSpeed_, 0.0f, 0.8f);
  pose();
}

void AquariumMoray::stepLair(float dt, bool playing) {
  // Three states: moving (hideTimer_ >= 0), fully hidden, or out.
  if (hideTimer_ >= 0) {
    hideTimer_ += dt;
    hidden_ = lerpf(hideFrom_, hideTo_, smootherstep(hideTimer_ / hideDuration_));
    if (hideTimer_ / hideDuration_ >= 1) {
      hidden_ = hideTo_;
      hideTimer_ = -1;
      hiddenTime_ = 0;
    }
  } else if (hidden_ >= 1) {
    hiddenTime_ += dt;
    if (playing || hiddenTime_ >= hideStay_) {
      // Music pulls the moray out in 2 seconds; otherwise it stays out of sight for hideStay_,
      // then emerges over 3 to 6 seconds.
      hideDuration_ = playing ? 2.0f : std::max(0.1f, 3.0f + 3.0f * draw());
      hideFrom_ = 1;
      hideTo_ = 0;
      hideTimer_ = 0;
      outWait_ = 30.0f + 50.0f * draw();
    }
  } else if (!playing && yawnTimer_ < 0 && snapTimer_ < 0) {
    outWait_ -= dt;
    if (outWait_ <= 0) {
      duckDepth_ = draw() < 0.5f ? -0.02f : -0.08f;
      hideStay_ = 3.0f + 7.0f * draw();
      hideFrom_ = hidden_;
      hideTo_ = 1;
      hideDuration_ = 0.9f;
      hideTimer_ = 0;
      ++ducks_;
    }
  }
}

void AquariumMoray::stepYawn(float dt, bool playing) {
  if (yawnTimer_ >= 0) {
    yawnTimer_ += dt;
  } else if (!playing && hidden_ <= 0 && hideTimer_ < 0) {
    yawnWait_ -= dt;
    if (yawnWait_ <= 0) {
      yawnTimer_ = 0;
      yawnHold_ = 0.3f + 0.9f * draw();
      yawnWait_ = 16.0f + 29.0f * draw();
      ++yawns_;
    }
  }
  if (yawnTimer_ < 0) return;
  // The yawn opens over 0.7 s, holds for yawnHold_ and closes over 1.1 s: with a hold of 0.5 it is
  // fully open at 0.7, starts closing at 1.2 and ends at 2.3.
  if (yawnTimer_ >= yawnHold_ + 1.8f) {
    yawnTimer_ = -1;
    yawn_ = 0;
  } else if (yawnTimer_ < 0.7f) {
    yawn_ = smootherstep(yawnTimer_ / 0.7f);
  } else if (yawnTimer_ < 0.7f + yawnHold_) {
    yawn_ = 1;
  } else {
    yawn_ = 1 - smootherstep((yawnTimer_ - 0.7f - yawnHold_) / 1.1f);
  }
}

MorayGaze AquariumMoray::aimAt(TankVec fish) const {
  const TankVec d = fish - head_;
  return {std::atan2(d.x, d.z), std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z))};
}

void AquariumMoray::chooseGaze(bool playing) {
  from_ = target_;
  gazeTime_ = 0;
  gazeBlend_ = 0.45f + 0.65f * draw();
  gazeNext_ = gazeBlend_ + 1.5f + (playing ? 2.0f : 5.0f) * draw();
  watched_ = -1;
  const float u0 = draw();
  // With fish present, 55% of choices try up to three random fish; a fish counts only inside a
  // window 0.25 wider than the yaw range and not too high.
  if (u0 < 0.55f && fishCount_ > 0)
    for (int attempt = 0; attempt < 3; ++attempt) {
      // The min keeps a draw near 1 from picking one past the last fish.
      const int pick = std::min(fishCount_ - 1, static_cast<int>(std::floor(draw() * static_cast<float>(fishCount_))));
      const MorayGaze aim = aimAt(fish_[static_cast<std::size_t>(pick)]);
      if (aim.yaw >= -1.4099486f && aim.yaw <= 0.39005148f && aim.pitch <= 0.8f) {
        watched_ = pick;
        chosen_ = aim;
        break;
      }
    }
  if (watched_ < 0) {
    const float u1 = draw(), u2 = draw();
    // Otherwise mostly a small wander around the rest aim, else anywhere from kLeastYaw to
    // kLeastYaw + 1.3, which is exactly kMostYaw.
    if (u0 < 0.8f) chosen_ = {kRestAim.yaw - 0.12f + 0.24f * u1, kRestAim.pitch - 0.04f + 0.14f * u2};
    else chosen_ = {kLeastYaw + 1.3f * u1, -0.35f + 0.735f * u2};
  }
  const float u1 = draw(), u2 = draw();
  // 35% of choices tilt the head by 0.14 to 0.30 to either side; the rest stay within 0.04 of
  // level.
  if (u1 < 0.35f) {
    rollTarget_ = 0.14f + 0.16f * draw();
    if (u2 < 0.5f) rollTarget_ = -rollTarget_;
  } else {
    rollTarget_ = -0.04f + 0.08f * u2;
  }
  ++gazeChoices_;
}

void AquariumMoray::stepGaze(float dt, bool playing, float calm) {
  gazeTime_ += dt;
  if (gazeTime_ >= gazeNext_) chooseGaze(playing);
  MorayGaze aim = chosen_;
  // A watched fish is followed as it swims; the bound check covers a frame with fewer fish.
  if (watched_ >= 0 && watched_ < fishCount_) aim = aimAt(fish_[static_cast<std::size_t>(watched_)]);
  const float b = smootherstep(gazeTime_ / gazeBlend_);
  target_ = {lerpf(from_.yaw, std::clamp(aim.yaw, kLeastYaw, kMostYaw), b),
             lerpf(from_.pitch, std::clamp(aim.pitch, -0.35f, 0.55f), b)};
  const float n5 = smoothNoise1(noiseSeed_ + 5, clock_ * 0.35), n6 = smoothNoise1(noiseSeed_ + 6, clock_ * 0.35);
  // Stiffness 36 with damping 12 = 2 x 6, and 16 with 8 below, are critically damped; the noise
  // shifts the yaw by up to 0.0625 and the pitch by up to 0.0375.
  spring(gaze_.yaw, gazeSpeed_.yaw, target_.yaw + 0.05f * 2.5f * (n5 - 0.5f), 36, 12, dt);
  spring(gaze_.pitch, gazeSpeed_.pitch,
         target_.pitch + 0.03f * 2.5f * (n6 - 0.5f) + 0.14f * calm + 0.15f * yawn_, 36, 12, dt);
  spring(roll_, rollSpeed_, rollTarget_, 16, 8, dt);
}

void AquariumMoray::stepSnap(float dt, const TankMusic& music) {
  // A strong kick snaps only while the moray is nearly out, and not in the first 0.5 s of a snap
  // already running.
  if (music.kick && music.kickStrength >= 1.3f && hidden_ <= 0.1f && (snapTimer_ < 0 || snapTimer_ >= 0.5f)) {
    const float size = std::max(snap_ * snapSize_, (0.7f + 0.6f * draw()) * 0.025f);
    // The new snap starts at the current opening measured in the new size, so snap_ times
    // snapSize_ does not jump when a snap restarts.
    snapStart_ = size > 0 ? snap_ * snapSize_ / size : 0.0f;
    snapSize_ = size;
    ++snaps_;
    snapTimer_ = 0;
  }
  if (snapTimer_ < 0) return;
  snapTimer_ += dt;
  // Rises for 0.12 s, falls for 0.6 s, and ends at 0.72 s.
  if (snapTimer_ < 0.12f) snap_ = lerpf(snapStart_, 1, smootherstep(snapTimer_ / 0.12f));
  else snap_ = 1 - smootherstep((snapTimer_ - 0.12f) / 0.6f);
  if (snapTimer_ >= 0.72f) {
    snap_ = 0;
    snapTimer_ = -1;
  }
}

}  // namespace lum
