/*
 * Flies the Clothesline's swallows and hawk as plain records advanced one step at a time.
 * stepSwallow first replaces a reached or sent-off waypoint. It then steers toward the target,
 * updates speed and position, and holds the swallow at the box's x limit and floor. Banking and
 * flapping come last, in that order, because flap reads the bank just set. Start places, waypoints
 * and flap counts come from flightDraw hashes of the swallow's id and waypoint count, so a seed
 * replays the same flight. The hawk crosses in front of the viewer along a path set by startHawk,
 * with a 10 m loop laid over it, leaning its up toward the felt pull and flapping once.
 */
#include "places/vol4/ClotheslineFlight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"

namespace lum {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kMostBank = 1.27f;
constexpr float kGravity = 9.81f;
// The viewer's eye and its level forward and right axes in the world; forward and right are unit
// vectors at right angles, and forward matches HawkPath's default axis.
constexpr FlightVector kViewerEye = {4.5814004f, 0.0f, 5.814703f};
constexpr FlightVector kViewForward = {-0.0963242f, 0.0f, -0.9953501f};
constexpr FlightVector kViewRight = {0.9953501f, 0.0f, -0.0963242f};

FlightVector plus(const FlightVector& a, const FlightVector& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
FlightVector minus(const FlightVector& a, const FlightVector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
FlightVector times(const FlightVector& a, float k) { return {a[0] * k, a[1] * k, a[2] * k}; }
float dot(const FlightVector& a, const FlightVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(const FlightVector& a) { return std::sqrt(dot(a, a)); }
FlightVector cross(const FlightVector& a, const FlightVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Returns `a` scaled to unit length, or `otherwise` when its length is not above `shortest`; with
// `shortest` 0 only a zero vector falls back.
FlightVector unitOr(const FlightVector& a, const FlightVector& otherwise, float shortest) {
  const float l = length(a);
  return l > shortest ? times(a, 1.0f / l) : otherwise;
}
// `a` less its part along the unit `along`.
FlightVector across(const FlightVector& a, const FlightVector& along) { return minus(a, times(along, dot(a, along))); }
// Callers pass 1 - exp(-h / tau) as the fraction, so the approach is exponential with time
// constant tau whatever the step size.
float ease(float value, float target, float fraction) { return value + (target - value) * fraction; }

// Speeds up in dives, slows climbing, settles at the cruise speed.
float nextSpeed(const ClotheslineSwallow& s, float h, float cruise) {
  // Each unit of downward heading adds 5 m/s², and speed relaxes toward cruise at rate 1.2 per
  // second; e.g. level flight at 7 with cruise 5 and h 0.025 gives 7 - 0.06 = 6.94.
  return std::clamp(s.speed + h * (-5.0f * s.heading[1] - 1.2f * (s.speed - cruise)), 2.1f, 9.6f);
}

// Whole wing beats taken off the phase; the last one ends the burst with the phase at rest.
void beatWings(std::int32_t& flapsLeft, float& phase, float advance) {
  phase += advance;
  // Several whole beats can finish in one call when `advance` is large; once the burst is spent
  // the phase is 0, so no phase of 1 or more is left behind.
  while (phase >= 1.0f && flapsLeft > 0) {
    phase -= 1.0f;
    if (--flapsLeft == 0) phase = 0.0f;
  }
}

// Turns the swallow towards its target at its rates, pulling up before a dive would reach the floor and turning
// back before the house.
void steer(ClotheslineSwallow& s, const FlightBox& box, float h, float cruise) {
  // Yaw and pitch are read back from the unit heading; the clamp keeps asin defined when rounding
  // leaves the y part just past ±1.
  float yaw = std::atan2(s.heading[2], s.heading[0]);
  float pitch = std::asin(std::clamp(s.heading[1], -1.0f, 1.0f));
  const FlightVector to = minus(s.target, s.position);
  float wantedYaw = std::atan2(to[2], to[0]);
  float wantedPitch = std::clamp(std::atan2(to[1], std::hypot(to[0], to[2])), -1.0f, 1.0f);
  float pitchRate = 1.6f;
  if (pitch < 0.0f) {
    const float v = nextSpeed(s, h, cruise);
    // Pull-up test while descending: at 3 rad/s the swallow levels out along a circle of radius
    // v/3, losing (v/3)(1 - cos pitch) of height, plus one more step's drop of -v h sin(pitch) and
    // a 0.05 margin; if that reaches its height above the floor it pulls up now.
    if ((v / 3.0f) * (1.0f - std::cos(pitch)) - v * h * std::sin(pitch) + 0.05f >= s.position[1] - box.floor) {
      pitchRate = 3.0f;
      wantedPitch = std::max(wantedPitch, 0.1f);
    }
  }
  // Applies only while still heading toward +x within 1.5 of xLimit; the new aim points back
  // toward -x and keeps the sign of z it was heading to.
  const bool turningBack = s.heading[0] > 0.0f && s.position[0] > box.xLimit - 1.5f;
  if (turningBack) wantedYaw = std::atan2(s.heading[2], -0.5f);
  float e = wantedYaw - yaw;
  // Wraps the yaw error into [-pi, pi] so the swallow turns the short way; e.g. an error of 350
  // degrees becomes -10.
  e -= 2.0f * kPi * std::round(e / (2.0f * kPi));
  const float turnRate = turningBack || s.dash > 0.0f ? 5.5f : 1.8f;
  yaw += std::clamp(e, -turnRate * h, turnRate * h);
  pitch += std::clamp(wantedPitch - pitch, -pitchRate * h, pitchRate * h);
  s.heading = {std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
}

// Rolls the body's up into the turn: the felt acceleration's roll about the heading, at most 1.27 rad.
void bank(ClotheslineSwallow& s, const FlightVector& before, float h) {
  // The heading's change over the step, times speed, gives the turning acceleration; gravity's
  // upward reaction is added, and the horizontal part is capped at 31.392 m/s² with its direction
  // kept.
  FlightVector felt = plus(times(minus(s.heading, before), s.speed / h), {0.0f, kGravity, 0.0f});
  const float sideways = std::hypot(felt[0], felt[2]);
  if (sideways > 31.392f) {
    felt[0] *= 31.392f / sideways;
    felt[2] *= 31.392f / sideways;
  }
  // World up made square to the heading; when the heading is vertical nothing is left, and world
  // up is used instead.
  const FlightVector level = unitOr(across({0.0f, 1.0f, 0.0f}, s.heading), {0.0f, 1.0f, 0.0f}, 1e-9f);
  const FlightVector side = cross(level, s.heading);
  const float roll = std::clamp(std::atan2(dot(felt, side), dot(felt, level)), -kMostBank, kMostBank);
  const FlightVector wanted = plus(times(level, std::cos(roll)), times(side, std::sin(roll)));
  // Eases up toward the wanted roll with a 0.07 s time constant, re-squares it to the heading and
  // rebuilds it from its clamped roll, so up stays unit length within the bank limit.
  const float pull = 1.0f - std::exp(-h / 0.07f);
  s.up = across(plus(s.up, times(minus(wanted, s.up), pull)), s.heading);
  const float rolled = std::atan2(dot(s.up, side), dot(s.up, level));
  const float held = std::clamp(rolled, -kMostBank, kMostBank);
  s.up = plus(times(level, std::cos(held)), times(side, std::sin(held)));
  s.bank = std::min(std::fabs(rolled), kMostBank);
}

// Short bursts of wing beats on the beat, about eight beats a second, unless diving.
void flap(ClotheslineSwallow& s, float h, const SwallowCue& cue, float cruise) {
  // A burst starts only on a beat crossing, after the last burst is over, and when the swallow is
  // not diving steeper than y = -0.35.
  if (cue.beatCrossed && s.flapsLeft == 0 && s.heading[1] >= -0.35f) {
    // Slow or climbing swallows always flap; others flap with chance 0.55.
    const bool burst = s.speed < 0.95f * cruise || s.heading[1] > 0.15f ||
                       flightDraw(s.id * 13u + s.waypoints * 5u + 11u) < 0.55f;
    if (burst) {
      const auto key = s.id * 17u + s.waypoints * 3u + static_cast<std::uint32_t>(std::floor(s.speed * 100.0f));
      // Burst length is 3 to 7 wing beats, since the draw is below 1.
      s.flapsLeft = static_cast<std::int32_t>(std::floor(5.0f * flightDraw(key))) + 3;
      s.flapPhase = 0.0f;
    }
  }
  if (s.flapsLeft > 0) {
    const float rate = std::max(0.5f, cue.beatRate);
    // Whole wing strokes per music beat, about 8 a second: beatRate 2 gives 4 strokes, 8 a second;
    // 1.5 gives round(5.33) = 5, 7.5 a second. Rates under 0.5 count as 0.5.
    const float strokes = std::clamp(std::round(8.0f / rate), 2.0f, 6.0f);
    beatWings(s.flapsLeft, s.flapPhase, h * rate * strokes);
  }
  if (s.heading[1] < -0.35f) s.flapsLeft = 0;
  s.flapping = ease(s.flapping, s.flapsLeft > 0 ? 1.0f : 0.0f, 1.0f - std::exp(-h / 0.06f));
  s.dive = ease(s.dive, s.heading[1] < -0.35f ? 1.0f : 0.0f, 1.0f - std::exp(-h / 0.12f));
  // Closed fully in a dive; otherwise 0.1, plus up to 0.45 with bank and 0.2 when climbing, so at
  // most 0.75.
  const float tail = (1.0f - s.dive) * (0.1f + 0.45f * std::min(s.bank, 1.0f) + (s.heading[1] > 0.15f ? 0.2f : 0.0f));
  s.spread = ease(s.spread, tail, 1.0f - std::exp(-h / 0.1f));
}

}  // namespace

// Keeps the top 24 bits of the hash so each result fits a float exactly; the largest is 1 - 2^-24.
float flightDraw(std::uint32_t z) { return static_cast<float>(lowbias32(z) >> 8) * 0x1.0p-24f; }

ClotheslineSwallow startSwallow(std::uint32_t index, std::uint32_t seed, const FlightBox& box) {
  const std::uint32_t b = seed * 0x9E3779B1u + (index + 1u) * 31u;
  ClotheslineSwallow s;
  // Starts at a random point of the box's horizontal extent at centre height, x kept 1 short of
  // xLimit, with a random level heading.
  s.position = {std::min(box.xLimit - 1.0f, box.centre[0] + box.half[0] * (2.0f * flightDraw(b + 1u) - 1.0f)),
                box.centre[1], box.centre[2] + box.half[2] * (2.0f * flightDraw(b + 2u) - 1.0f)};
  const float a = 2.0f * kPi * flightDraw(b + 3u);
  s.heading = {std::cos(a), 0.0f, std::sin(a)};
  // waypoints and id must be set before chooseWaypoint, which hashes them for the first target.
  s.waypoints = seed;
  s.id = index + 1u;
  chooseWaypoint(s, box);
  return s;
}

void chooseWaypoint(ClotheslineSwallow& s, const FlightBox& box) {
  // Incrementing the waypoint count at the end makes each call hash to a new target.
  const std::uint32_t a = s.id * 7919u + s.waypoints * 104729u;
  const float high = box.centre[1] + box.half[1] * (2.0f * flightDraw(a + 1u) - 1.0f);
  // A low pass over the lines comes with chance 0.22, never twice running.
  const bool low = !s.lowPass && flightDraw(a + 3u) < 0.22f;
  // The low height reuses the high height's draw, mapped into [lowPassFrom, lowPassTo].
  const float y = low ? box.lowPassFrom + (box.lowPassTo - box.lowPassFrom) * flightDraw(a + 1u) : high;
  s.target = {std::min(box.xLimit - 1.0f, box.centre[0] + box.half[0] * (2.0f * flightDraw(a) - 1.0f)), y,
              box.centre[2] + box.half[2] * (2.0f * flightDraw(a + 2u) - 1.0f)};
  s.lowPass = low;
  s.waypoints += 1u;
}

void stepSwallow(ClotheslineSwallow& s, const FlightBox& box, float h, const SwallowCue& cue) {
  // Cruise runs from 3.5 in silence to 6 at full level.
  const float cruise = 3.5f + 2.5f * std::clamp(cue.level, 0.0f, 1.0f);
  if (cue.sentOff) {
    chooseWaypoint(s, box);
    s.dash = 0.35f;
  }
  // Coming within 1.2 of the target counts as reaching it.
  if (length(minus(s.target, s.position)) < 1.2f) chooseWaypoint(s, box);
  // The heading before steering lets bank measure this step's turn.
  const FlightVector before = s.heading;
  steer(s, box, h, cruise);
  s.dash = std::max(s.dash - h, 0.0f);
  // Speed is updated after steering, from the new heading.
  s.speed = nextSpeed(s, h, cruise);
  s.position = plus(s.position, times(s.heading, s.speed * h));
  s.position[0] = std::min(s.position[0], box.xLimit);
  // On the floor, a descending heading is tipped to climb at y 0.15, then normalised.
  if (s.position[1] < box.floor - 0.1f) {
    s.position[1] = box.floor - 0.1f;
    if (s.heading[1] < 0.0f) s.heading = unitOr({s.heading[0], 0.15f, s.heading[2]}, {0.0f, 1.0f, 0.0f}, 0.0f);
  }
  bank(s, before, h);
  flap(s, h, cue, cruise);
}

void startHawk(HawkPath& path, HawkFlight& flight, float depth, float height, float side, float halfSpan) {
  // Starts halfSpan on the side opposite `side`, `depth` ahead of the eye at fixed height, and
  // moves along `side` times right for 2 * halfSpan, ending as far out on the other side.
  const FlightVector ahead = plus(kViewerEye, times(kViewForward, depth));
  path.start = plus(ahead, times(kViewRight, -side * halfSpan));
  path.start[1] = height;
  path.travel = times(kViewRight, side);
  path.axis = kViewForward;
  path.length = 2.0f * halfSpan;
  path.turnRate = 1.0f;
  flight = HawkFlight{};
  flight.position = path.start;
  flight.heading = path.travel;
}

void stepHawk(HawkFlight& flight, const HawkPath& path, float step, bool beatCrossed, float beatRate) {
  // A zero, negative or NaN step, or a finished flight, leaves the hawk unchanged.
  if (!(step > 0.0f) || flight.done) return;
  const float h = std::min(step, 0.1f);
  flight.beatClock += static_cast<double>(h) * std::max(static_cast<double>(beatRate), 0.0);
  // Advances 3 m a second and round the loop at 0.6 times turnRate rad a second.
  flight.distance += 3.0f * h;
  flight.circle += h * 0.6f * path.turnRate;
  flight.done = flight.distance >= path.length;
  // A 0.4 m bob with a 16-beat period.
  const float bob = 0.4f * std::sin(kPi * static_cast<float>(std::fmod(flight.beatClock, 16.0)) / 8.0f);
  // The straight-line point plus a 10 m circle: 10 sin(circle) along travel and 10(1 -
  // cos(circle)) away from the viewer, so at circle pi it is 20 m deeper.
  FlightVector p = plus(plus(path.start, times(path.travel, flight.distance + 10.0f * std::sin(flight.circle))),
                        times(path.axis, 10.0f * (1.0f - std::cos(flight.circle))));
  p[1] += bob;
  const FlightVector moved = minus(p, flight.position);
  // A near-zero move keeps the last heading.
  if (length(moved) > 1e-5f) flight.heading = times(moved, 1.0f / length(moved));
  flight.position = p;
  FlightVector centre = plus(plus(path.start, times(path.travel, flight.distance)), times(path.axis, 10.0f));
  centre[1] = p[1];
  const FlightVector sideways = unitOr({-flight.heading[2], 0.0f, flight.heading[0]}, {0.0f, 0.0f, 0.0f}, 1e-9f);
  const float sway = 0.06f * kGravity * std::sin(kPi * static_cast<float>(std::fmod(flight.beatClock, 8.0)) / 4.0f);
  // 3.6 m/s² toward the loop's centre is 0.6² × 10, the loop's centripetal pull at turnRate 1;
  // gravity's reaction and a 0.06 g sideways sway over 8 beats are added.
  const FlightVector felt = plus(plus(times(unitOr(minus(centre, p), {0.0f, 0.0f, 0.0f}, 1e-9f), 3.6f),
                                      FlightVector{0.0f, kGravity, 0.0f}),
                                 times(sideways, sway));
  const FlightVector wanted = unitOr(across(felt, flight.heading), {0.0f, 1.0f, 0.0f}, 1e-9f);
  // Eases with a 0.4 s time constant, then is re-squared to the heading and normalised.
  flight.up = plus(flight.up, times(minus(wanted, flight.up), 1.0f - std::exp(-h / 0.4f)));
  flight.up = unitOr(across(flight.up, flight.heading), {0.0f, 1.0f, 0.0f}, 1e-9f);
  // The hawk flaps once per flight: 3 strokes from the first beat crossing.
  if (beatCrossed && flight.flapsLeft == 0 && !flight.hasFlapped) {
    flight.flapsLeft = 3;
    flight.hasFlapped = true;
    flight.flapPhase = 0.0f;
  }
  // One wing stroke every two music beats, rates under 0.5 counted as 0.5.
  if (flight.flapsLeft > 0) beatWings(flight.flapsLeft, flight.flapPhase, h * std::max(0.5f, beatRate) * 0.5f);
  flight.flapping = ease(flight.flapping, flight.flapsLeft > 0 ? 1.0f : 0.0f, 1.0f - std::exp(-4.0f * h));
  flight.wingLift = ease(flight.wingLift, -0.35f * flight.flapping, 1.0f - std::exp(-h / 0.4f));
}

}  // namespace lum
