/*
 * Moves five records on the processor: record 0 is a leader that springs towards the origin with a
 * slow sinusoidal wander, and records 1 to 4 are families that ease towards targets set by the
 * music measures. step clamps the time step, advances the clock, then moves the leader, moves the
 * families and updates attachment, in that order, all reading the input last given to setInput.
 * The constructor draws phases from the twister and places each family on a ring of radius 0.19
 * around the leader. subflocks packs the families for the GPU, scaling x by the aspect.
 */
#include "places/vol3/OldFriendsFamilies.h"

#include <algorithm>
#include <cmath>

#include "places/common/OklabColour.h"

namespace lum {
namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kHues[OldFriendsFamilies::kFamilies] = {0.06f, 0.31f, 0.56f, 0.81f};

void paint(OldFriendsFamily& family) {
  const float angle = kTau * family.hue;
  // The hue picks a direction in the Oklab a, b plane at chroma 0.165 and lightness 0.72; channels
  // that come out negative are clipped to zero below.
  const LinearRgb colour = oklabToLinearSrgb(0.72f, 0.165f * std::cos(angle), 0.165f * std::sin(angle));
  family.color[0] = std::max(colour.red, 0.0f);
  family.color[1] = std::max(colour.green, 0.0f);
  family.color[2] = std::max(colour.blue, 0.0f);
}

// Zero, and NaN since the comparison fails, count as positive.
float sign(float value) { return value < 0 ? -1.0f : 1.0f; }

}  // namespace

OldFriendsFamilies::OldFriendsFamilies(std::uint32_t seed) : twister_(seed) {
  OldFriendsFamily& leader = records_[0];
  leader.phase = kTau * draw();
  paint(leader);
  for (std::size_t k = 0; k < kFamilies; ++k) {
    OldFriendsFamily& family = records_[k + 1];
    family.parent = 0;
    family.hue = kHues[k];
    family.phase = kTau * draw();
    // Family k sits k quarter turns round, plus a random offset in [-0.3, 0.3) radians; for
    // example, family 1 lands near π/2.
    const float theta = kTau * 0.25f * static_cast<float>(k) + (0.6f * draw() - 0.3f);
    family.position[0] = leader.position[0] + 0.19f * std::cos(theta);
    family.position[1] = leader.position[1] + 0.19f * std::sin(theta);
    family.restOffset[0] = family.position[0] - leader.position[0];
    family.restOffset[1] = family.position[1] - leader.position[1];
    paint(family);
  }
}

// The top 24 bits scaled by 2^-24 give a value in [0, 1) that a float holds exactly.
float OldFriendsFamilies::draw() { return static_cast<float>(twister_() >> 8) * 0x1p-24f; }

void OldFriendsFamilies::step(float dt) {
  // Written as !(dt > 0) so that NaN is rejected along with zero and negatives.
  if (!(dt > 0)) return;
  // A long frame, say dt 0.2, is cut to a single 0.05 step, so a stall slows the motion rather
  // than taking one large jump.
  const float h = std::min(dt, kLongestStep);
  clock_ += h;
  moveLeader(h);
  moveFamilies(h);
  partAndRejoin(h);
}

// Springs towards the middle with a slow wander, walls past 0.85, and a push along its way on each new beat.
void OldFriendsFamilies::moveLeader(float h) {
  OldFriendsFamily& leader = records_[0];
  const float t = static_cast<float>(clock_), phi = leader.phase;
  float a[2] = {-2.2f * leader.position[0] + 0.3f * std::sin(0.37f * t + phi),
                -2.2f * leader.position[1] + 0.3f * std::cos(0.29f * t + 1.7f * phi)};
  for (int c = 0; c < 2; ++c) {
    const float reach = std::fabs(leader.position[c]);
    // At position 0.95 the excess is 0.1, which adds 1.8 of acceleration back towards the middle.
    if (reach > 0.85f) a[c] -= sign(leader.position[c]) * 18.0f * (reach - 0.85f);
  }
  float* v = leader.velocity;
  const float speed = std::hypot(v[0], v[1]);
  if (input_.newBeat && speed > 0.0001f) {
    // Dividing by the speed makes the push lengthen the velocity by 0.45 × level along its own
    // direction; at level 1 a speed of 0.5 becomes 0.95.
    const float push = 0.45f * std::clamp(input_.level, 0.0f, 1.0f) / speed;
    v[0] += push * v[0];
    v[1] += push * v[1];
  }
  // pow(0.02, h) keeps 2% of the velocity per second whatever the step size; at h = 0.05 the
  // factor is about 0.822.
  const float damping = std::pow(0.02f, h);
  for (int c = 0; c < 2; ++c) v[c] = v[c] * damping + a[c] * h;
  const float length = std::hypot(v[0], v[1]);
  if (length > 2.6f) {
    v[0] *= 2.6f / length;
    v[1] *= 2.6f / length;
  }
  for (int c = 0; c < 2; ++c) leader.position[c] += v[c] * h;
}

// How far a measure stands below its own decaying peak, 0 to 1.
float OldFriendsFamilies::normalised(std::size_t measure, float value, float h) {
  const float m = std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
  // The peak decays by exp(-0.06 h) each step and jumps to any larger value, so the ratio never
  // exceeds 1; the 0.0001 floor keeps a zero peak from dividing by zero.
  peaks_[measure] = std::max(peaks_[measure] * std::exp(-0.06f * h), m);
  return std::min(1.0f, m / std::max(0.0001f, peaks_[measure]));
}

void OldFriendsFamilies::moveFamilies(float h) {
  const float low = normalised(0, input_.low, h), middle = normalised(1, input_.middle, h);
  const float high = normalised(2, input_.high, h), kick = normalised(3, input_.kickStrength, h);
  const float hat = normalised(4, input_.hatStrength, h), onset = normalised(5, input_.onsetStrength, h);
  // The centroid and level steer as they are: both already lie between 0 and 1.
  const float centroid = std::clamp(std::isfinite(input_.centroid) ? input_.centroid : 0.5f, 0.0f, 1.0f);
  const float level = std::clamp(std::isfinite(input_.level) ? input_.level : 0.0f, 0.0f, 1.0f);
  // Targets are absolute field positions, not offsets from the leader, and the measures are at
  // least 0, so each family keeps to its own quadrant: (+,+), (-,+), (-,-), (+,-).
  const float targets[kFamilies][2] = {{0.45f * low, 0.42f * kick},
                                       {-0.45f * middle, 0.42f * centroid},
                                       {-0.45f * high, -0.42f * hat},
                                       {0.45f * level, -0.42f * onset}};
  // This is an exponential ease with a 0.2 second time constant; at h = 0.05 the share is about
  // 0.221. The velocity is the move divided by h, which step keeps above zero.
  const float share = 1 - std::exp(-h / 0.2f);
  for (std::size_t k = 0; k < kFamilies; ++k) {
    OldFriendsFamily& family = records_[k + 1];
    for (int c = 0; c < 2; ++c) {
      const float move = share * (targets[k][c] - family.position[c]);
      family.position[c] += move;
      family.velocity[c] = move / h;
    }
  }
}

void OldFriendsFamilies::partAndRejoin(float h) {
  const OldFriendsFamily& leader = records_[0];
  for (std::size_t k = 1; k <= kFamilies; ++k) {
    OldFriendsFamily& family = records_[k];
    const float offset[2] = {family.position[0] - leader.position[0], family.position[1] - leader.position[1]};
    const float d = std::hypot(offset[0], offset[1]);
    // Parting past 0.9 and rejoining under 0.42 leaves a band where the state holds. The rest
    // offset drifts towards the current offset, on a six second time constant, only while the
    // family is attached and within 0.5.
    if (family.attached && d > 0.9f) {
      family.attached = false;
    } else if (family.attached && d < 0.5f) {
      const float follow = 1 - std::exp(-h / 6.0f);
      for (int c = 0; c < 2; ++c) family.restOffset[c] += follow * (offset[c] - family.restOffset[c]);
    } else if (!family.attached && d < 0.42f) {
      family.attached = true;
      family.glow = 1.6f;
    }
  }
}

unsigned OldFriendsFamilies::subflocks(OldFriendsSubflock* out, unsigned n, float aspect) const {
  const float a = aspect > 0 ? aspect : 1.0f;
  const unsigned count = std::min<unsigned>(n, kFamilies);
  for (unsigned k = 0; k < count; ++k) {
    const OldFriendsFamily& family = records_[k + 1];
    // An attached family glows from 1 at glow 0 up to 2.5 at glow 1.6; a parted family always gets
    // 4.
    const float glow = family.attached ? 1 + 1.5f * (std::max(family.glow, 0.0f) / 1.6f) : 4.0f;
    // x and vx are scaled by the aspect, which falls back to 1 when it is not positive or is NaN.
    out[k] = {family.position[0] * a, family.position[1], family.velocity[0] * a, family.velocity[1], 0, a,
              family.color[0], family.color[1], family.color[2], glow};
  }
  return count;
}

}  // namespace lum
