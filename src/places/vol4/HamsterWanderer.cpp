/*
 * Moves the wanderer along a fixed floor path of three straight segments and sets its animation
 * values each step. step chooses the target spot, turns toward the segment it must travel and
 * walks along it, then calls settle. settle fades and raises sniff, chew, nesting, rearing, alert,
 * tilt and pose from the beats and hits heard, and rolls the pellets that dropPellet drops. A spot
 * is a distance along the path: spot 0 is the start, spot 1 the end of the first segment, and spot
 * 3 the path's end. A nonzero rng makes the choices random; a zero rng keeps the usual ones.
 */
#include "places/vol4/HamsterWanderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"
#include "places/vol4/HamsterCage.h"

namespace lum {
namespace {

constexpr std::array<HamsterFloorPoint, 4> kPath = {{{0.055f, 0.002f}, {0.12f, 0.08f}, {0.15f, -0.01f},
                                                      {0.153f, -0.085f}}};
constexpr float kAtSpot = 1e-4f;
constexpr float kPi = std::numbers::pi_v<float>;

float segmentLength(std::size_t i) { return std::hypot(kPath[i + 1].x - kPath[i].x, kPath[i + 1].z - kPath[i].z); }

float pathLength() { return segmentLength(0) + segmentLength(1) + segmentLength(2); }

// The segment holding `pathPos` and how far into it.
std::size_t segmentAt(float pathPos, float& into) {
  // The distance is clamped to the path, and the loop stops at segment 2, so a distance past the
  // end falls in the last segment. A value just over segmentLength(0) subtracts it and lands in
  // segment 1.
  into = std::clamp(pathPos, 0.0f, pathLength());
  std::size_t i = 0;
  while (i < 2 && into > segmentLength(i)) into -= segmentLength(i++);
  return i;
}

// Maps an angle into [-pi, pi): 3pi/2 gives (3pi/2 + pi) / 2pi = 1.25, floor 1, so the result is
// -pi/2.
float wrapAngle(float a) { return a - 2 * kPi * std::floor((a + kPi) / (2 * kPi)); }

float turnedToward(float heading, float target, float most) {
  const float apart = wrapAngle(target - heading);
  return heading + std::clamp(apart, -most, most);
}

float toward(float value, float target, float most) { return value + std::clamp(target - value, -most, most); }

float draw(std::uint32_t& rng) { return float(unit24(xorshift32(rng))); }

// The spot after `spot` on the round nest, bowl, bottle; with a generator, a draw may take the other neighbour.
int nextSpot(int spot, std::uint32_t& rng) {
  // The usual order is 0 to 3, 3 to 1 and 1 to 0; the other neighbours are 0 to 1, 3 to 0 and 1 to
  // 3. A draw is taken only when rng is nonzero.
  const int usual = spot == 0 ? 3 : (spot == 3 ? 1 : 0);
  const int other = spot == 0 ? 1 : (spot == 3 ? 0 : 3);
  if (rng != 0 && draw(rng) >= 0.5f) return other;
  return usual;
}

}  // namespace

HamsterFloorPoint wandererPathPoint(float pathPos) {
  float into = 0;
  const std::size_t i = segmentAt(pathPos, into);
  const float f = into / segmentLength(i);
  return {kPath[i].x + (kPath[i + 1].x - kPath[i].x) * f, kPath[i].z + (kPath[i + 1].z - kPath[i].z) * f};
}

float spotPosition(int spot) {
  if (spot == 0) return 0;
  if (spot == 1) return segmentLength(0);
  return pathLength();
}

float spotFacing(int spot) { return spot == 3 ? 0.0f : -kPi / 2; }

bool HamsterWanderer::atSpot(int spot) const { return std::fabs(pathPos - spotPosition(spot)) < kAtSpot; }

void HamsterWanderer::step(const HamsterHeard& heard, bool away) {
  const float dt = float(heard.dt);
  const float rate = float(heard.rate);
  const bool active = heard.rate > 0 && heard.loud >= 0.06f;
  // With a random generator, the first step counts as the arrival, so the first wait is measured
  // from the first beat heard.
  if (rng != 0 && !arrivedSet) {
    arrivedAt = heard.beats;
    arrivedSet = true;
  }
  if (active && atSpot(targetSpot)) {
    const bool changed = heard.section != lastSection;
    // At a new section it leaves with a 65% chance, or always when rng is 0; otherwise it leaves
    // once waitBeats beats have passed since it arrived.
    const bool leave = changed ? (rng == 0 || draw(rng) < 0.65f) : heard.beats - arrivedAt > waitBeats;
    if (leave) targetSpot = nextSpot(targetSpot, rng);
  }
  lastSection = heard.section;
  const float target = spotPosition(targetSpot);
  if (away) {
    heading = turnedToward(heading, -kPi / 2, 3.6f * std::max(1.5f, rate) * dt);
    walking = std::max(walking - 4 * dt, 0.0f);
  } else if (active && !atSpot(targetSpot)) {
    const bool back = target < pathPos;
    float into = 0;
    // The small nudge in the direction of travel picks the segment being entered when pathPos sits
    // on a joint. At spot 1 going back, it picks segment 0; going forward, it picks segment 1.
    const std::size_t i = segmentAt(pathPos + (back ? -0.001f : 0.001f), into);
    float direction = std::atan2(kPath[i + 1].z - kPath[i].z, kPath[i + 1].x - kPath[i].x);
    if (back) direction += kPi;
    heading = turnedToward(heading, direction, 1.2f * rate * dt);
    // It moves only when it faces within 0.6 rad of the segment, so it turns on the spot before
    // walking.
    if (std::fabs(wrapAngle(direction - heading)) < 0.6f) {
      strideCount += 2.0 * heard.rate * heard.dt;
      const float left = std::fabs(target - pathPos);
      // The step is capped by the distance left, so it never overshoots; pathPos is then set
      // exactly on the target.
      pathPos += (back ? -1.0f : 1.0f) * std::min(left, 0.036f * rate * dt);
      if (std::fabs(target - pathPos) < kAtSpot) {
        pathPos = target;
        arrivedAt = heard.beats;
        // The wait is (draw + 0.5) × 32 beats; a draw of 0.25 gives 24 beats.
        if (rng != 0) waitBeats = (draw(rng) + 0.5f) * 32;
      }
    }
    walking = std::min(walking + 4 * dt, 1.0f);
  } else {
    walking = std::max(walking - 4 * dt, 0.0f);
    if (active) heading = turnedToward(heading, spotFacing(targetSpot), 1.2f * rate * dt);
  }
  settle(heard, away, active);
}

void HamsterWanderer::settle(const HamsterHeard& heard, bool away, bool active) {
  const float dt = float(heard.dt);
  const double beats = heard.beats;
  // It counts as settled only when it stands at the spot and faces within 0.2 rad of that spot's
  // facing.
  const bool settled = !away && atSpot(targetSpot) &&
                       std::fabs(wrapAngle(heading - spotFacing(targetSpot))) < 0.2f;
  const float decay = std::exp(-4 * dt);
  sniff *= decay;
  chew *= decay;
  const bool busy = settled && active;
  if (busy && targetSpot == 0) {
    // This is the fraction of twice the beat count, so sniff peaks twice a beat; a fraction of 0.5
    // gives cos(pi) = -1 and a sniff of 1.
    const double twice = 2 * beats - std::floor(2 * beats);
    sniff = std::max(sniff, float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * twice)));
    if (heard.onset) nesting = std::min(nesting + 0.05f, 1.0f);
  } else {
    nesting = std::max(nesting - 0.02f * dt, 0.0f);
  }
  if (busy && targetSpot == 3) {
    if (heard.hat) chew = 1;
    if (heard.kick) dropPellet(beats);
  }
  // Pellets already dropped roll on to the bowl's edge whether or not the hamster stays to watch.
  for (HamsterPellet& pellet : pellets) {
    if (!pellet.live) continue;
    pellet.travel += 0.09f * dt;
    // A pellet stops once its travel reaches 0.098 less its size, so bigger pellets stop sooner.
    pellet.live = pellet.travel < 0.098f - pellet.size;
  }
  const bool rearingUp = busy && targetSpot == 1;
  rearing = rearingUp ? std::min(rearing + 2 * dt, 1.0f) : std::max(rearing - 2 * dt, 0.0f);
  alert = toward(alert, rearingUp || away ? 1.0f : 0.0f, 2 * dt);
  float tiltTarget = 0;
  if (heard.voiced && std::isfinite(heard.note)) {
    if (!melodyStarted) {
      melodyStarted = true;
      melodyCentre = heard.note;
    }
    // The centre follows the note with a time constant of 8 in dt's units. A note 12 above the
    // centre gives a tilt target of 0.3, and the result is clamped to ±0.3.
    melodyCentre = heard.note + (melodyCentre - heard.note) * std::exp(-dt / 8);
    if (rearingUp || away) tiltTarget = 0.3f * std::clamp((heard.note - melodyCentre) / 12, -1.0f, 1.0f);
  }
  tilt = tiltTarget + (tilt - tiltTarget) * std::exp(-dt / 0.15f);
  float poseTarget = 0;
  if (settled && targetSpot == 0) poseTarget = -0.45f + 0.14f * sniff;
  if (settled && targetSpot == 3) poseTarget = 0.4f + 0.1f * chew;
  if (settled && targetSpot == 1) poseTarget = tilt + 0.25f;
  if (away) poseTarget = tilt + 0.15f;
  pose = toward(pose, poseTarget, 2.5f * dt);
}

void HamsterWanderer::dropPellet(double beats) {
  for (HamsterPellet& pellet : pellets) {
    if (pellet.live) continue;
    pellet.travel = 0;
    // The pellet's place and size depend only on the beat count, so the same beat gives the same
    // pellet.
    pellet.x = float(0.5 * std::sin(7.31 * beats));
    // The size runs from 0.0022 to 0.004.
    pellet.size = float(0.0022 + 0.0018 * (0.5 + 0.5 * std::cos(3.7 * 7.31 * beats)));
    pellet.live = true;
    return;
  }
}

}  // namespace lum
