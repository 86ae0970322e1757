/*
 * Drives the turtles from what is heard. step() ramps one shared presence towards 1 while there is
 * sound and towards 0 in silence, and wipes every turtle once silence has faded them out. For each
 * lane in range it then starts the turtle when the viewpoint comes close enough, advances it on
 * beats, and fills the GPU records and poses. Steps queue track rectangles, and handOverMarks
 * releases at most kMostFrameMarks of them each frame. Lane position, stride, goal and shyness are
 * hashes of the lane number, so they are the same whenever a lane returns.
 */
#include "places/vol2/SandriftWorld.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"

namespace lum {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTurn = 6.2832f;
// Scales a 32-bit hash into [0, 1).
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;
// More than this many seconds below the pacer's threshold is silence.
constexpr double kQuietSeconds = 1.0;
// Presence climbs from 0 to 1 in 1.5 seconds and falls from 1 to 0 in 2.5 seconds.
constexpr double kRiseSeconds = 1.5;
constexpr double kFallSeconds = 2.5;
// This floor keeps a slow or zero tempo from shrinking the crawl rate used in the lead below one
// stride a second.
constexpr double kSlowestTempo = 60;
// Tracks are laid in pieces of at most this length, sampled every kTrackSample along z.
constexpr float kTrackPiece = 0.5f;
constexpr float kTrackSample = 0.05f;
// This padding is added in x on each side of a track rectangle, beyond the wander the rectangle
// encloses.
constexpr float kTrackMargin = 0.15f;

float radians(float degrees) { return degrees * kPi / 180.0f; }

std::uint32_t bits(std::int32_t lane) { return static_cast<std::uint32_t>(lane); }

// The quintic 6t^5 - 15t^4 + 10t^3 runs from 0 to 1 and is flat at both ends, so neighbouring
// noise cells join smoothly.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

float corner(std::int32_t i, std::int32_t k) {
  return float(sandriftUnit(bits(k) ^ pcgHash(bits(i) ^ 0x1C5F2C17u)));
}

// Value noise at (x, z): corner values blended first along z, then along x.
float valueNoise(float x, float z) {
  const float fi = std::floor(x), fk = std::floor(z);
  const auto i = static_cast<std::int32_t>(fi), k = static_cast<std::int32_t>(fk);
  const float fx = fade(x - fi), fz = fade(z - fk);
  const float near = lerp(corner(i, k), corner(i, k + 1), fz);
  const float far = lerp(corner(i + 1, k), corner(i + 1, k + 1), fz);
  return lerp(near, far, fx);
}

// The z a lane's turtle aims for, in [-1.5, 2.5); it only sets how early the turtle starts.
float goal(std::int32_t lane) { return float(4.0 * sandriftHash3(bits(lane), 0, 307) - 1.5); }

// The value lies in [0, 1), and the power of 1.5 leans lanes towards low shyness.
float shyness(std::int32_t lane) { return float(std::pow(sandriftHash3(bits(lane), 0, 309), 1.5)); }

float phase(std::int32_t lane) { return float(sandriftUnit(bits(lane) ^ 0xFFEB72DCu) * 6.28); }

}  // namespace

double sandriftUnit(std::uint32_t v) { return pcgHash(v) * kTwoToMinus32; }

double sandriftHash3(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return pcgHash(a ^ pcgHash(b ^ pcgHash(c))) * kTwoToMinus32;
}

SandriftWorld::SandriftWorld(const SandriftSettings& settings, float aspect, float distance)
    : settings_(settings),
      slope_(std::tan(std::atan(std::tan(radians(settings.fieldOfView) / 2) * aspect) - radians(settings.viewAngle))),
      startLine_(settings.zOffset - distance * slope_ - 0.3f),
      leadLimit_(distance + 0.5f) {
  states_.reserve(256);
  pending_.reserve(256);
  frameMarks_.reserve(kMostFrameMarks);
}

void SandriftWorld::laneRange(float x, std::int32_t& first, std::uint32_t& count) const {
  // At x = 0 with spacing 0.9, lanes run from floor(-33.3) = -34 to ceil(2.2) = 3, which is 38
  // lanes.
  first = static_cast<std::int32_t>(std::floor((x - 30.0f) / settings_.spacing));
  const auto last = static_cast<std::int32_t>(std::ceil((x + 2.0f) / settings_.spacing));
  count = static_cast<std::uint32_t>(std::max(0, last - first + 1));
}

float SandriftWorld::laneX(std::int32_t lane) const {
  // Each lane is jittered by up to 0.175 spacing either side of lane * spacing.
  return (float(lane) + (float(sandriftUnit(bits(lane) ^ 0x7E1A080Bu)) - 0.5f) * 0.35f) * settings_.spacing;
}

float SandriftWorld::stride(std::int32_t lane) const {
  // The stride ranges from 0.8 to 1.25 times stepLength.
  return settings_.stepLength * (0.8f + 0.45f * float(sandriftHash3(bits(lane), 0, 308)));
}

float SandriftWorld::wobble(std::int32_t lane, float z) {
  const float sway = 0.03f * std::sin(1.7f * z + 6.28f * float(sandriftUnit(bits(lane) ^ 0x7728024Eu)));
  // A 0.03 sine sway plus noise within ±0.08 keeps the wander within about ±0.11.
  return sway + 0.16f * (valueNoise(3.1f * float(lane), 0.35f * z) - 0.5f);
}

const SandriftTurtleState* SandriftWorld::state(std::int32_t lane) const {
  const auto found = states_.find(lane);
  return found == states_.end() ? nullptr : &found->second;
}

void SandriftWorld::step(double now, double dt, const SandriftHeard& heard, float travel) {
  clearRequested_ = false;
  const bool quiet = heard.quietFor > kQuietSeconds;
  const float target = quiet ? 0.0f : 1.0f;
  if (presence_ > target) {
    presence_ = std::max(target, presence_ - float(dt / kFallSeconds));
  } else {
    presence_ = std::min(target, presence_ + float(dt / kRiseSeconds));
  }
  // The reset waits until presence has fully faded. clearRequested_ reports it only if marks were
  // handed over since the last reset, and it holds for just this one step.
  if (quiet && presence_ <= 0) {
    clearRequested_ = marksMade_;
    marksMade_ = false;
    states_.clear();
    pending_.clear();
    pendingFirst_ = 0;
  }
  laneRange(travel, firstLane_, count_);
  records_.resize(count_);
  poses_.resize(std::size_t(count_) * 4);
  const double tempo = std::max(kSlowestTempo, heard.tempo);
  for (std::uint32_t i = 0; i < count_; ++i) {
    const std::int32_t lane = firstLane_ + std::int32_t(i);
    const float x = laneX(lane), length = stride(lane), diff = travel - x;
    // The first time a lane is seen, operator[] inserts a default, unstarted state.
    SandriftTurtleState& turtle = states_[lane];
    const float shy = shyness(lane);
    const float rate = float(tempo / 60.0) * length;
    // The lead is the time to crawl from the start line to the goal at beats per second times
    // stride, slowed by a quarter of shyness. That time times travelSpeed is the viewpoint's
    // travel, plus 5. Goal 2, start line -1, tempo 120, stride 0.04 and shyness 0 give 37.5 s, so
    // 9.375 + 5 = 14.375.
    const float lead = ((goal(lane) - startLine_) / (rate * (1.0f - 0.25f * shy))) * settings_.travelSpeed + 5.0f;
    if (diff <= lead && !turtle.started && !quiet) startTurtle(lane, x, length, lead, diff, tempo, turtle);
    if (turtle.started && !quiet && heard.beat) {
      const float z = turtle.startZ + float(turtle.steps) * length;
      turtle.beats += 1;
      // A shy turtle skips the beats whose hash falls below a quarter of its shyness. Beats keep
      // counting, so each beat draws a fresh hash.
      if (z < kBeachTop && sandriftHash3(bits(lane), bits(turtle.beats), 310) >= 0.25 * shy) {
        turtle.steps += 1;
        turtle.lastStep = now;
        const float centre = turtle.startZ + length * (float(turtle.steps) - 0.5f);
        layTrack(lane, x, centre - 0.08f, centre + 0.08f);
      }
    }
    const float z = turtle.startZ + float(turtle.steps) * length;
    records_[i] = {x, turtle.startZ, turtle.started ? float(turtle.steps) : -1.0f, z, length, {0, 0, 0}};
    const double since = 4.0 * (now - turtle.lastStep);
    // Easing is 1 at the moment of a step and reaches 0 a quarter second later; its cube shapes
    // the slide.
    const float easing = since > 1 ? 0.0f : float(1.0 - std::max(0.0, since));
    const float cube = easing * easing * easing;
    float* pose = &poses_[std::size_t(i) * 4];
    pose[0] = x;
    // Right after a step, the shown z lags one stride behind and slides forward as the cube
    // decays.
    pose[1] = turtle.steps <= 0 ? z : z - length * cube;
    // The stroke phase gains one whole turn per step, eased in by 1 - cube.
    pose[2] = phase(lane) + ((1.0f - cube) + float(turtle.steps)) * kTurn;
    pose[3] = turtle.started ? presence_ : 0.0f;
  }
  handOverMarks();
}

void SandriftWorld::startTurtle(std::int32_t lane, float x, float length, float lead, float diff, double tempo,
                                SandriftTurtleState& turtle) {
  turtle.started = true;
  turtle.startZ = startLine_;
  // A lane first seen far ahead starts with the steps it would have made since its start point was passed.
  const double caughtUp =
      diff >= lead || diff < leadLimit_ ? 0.0 : tempo * ((lead - diff) / settings_.travelSpeed) / 60.0;
  const auto most = static_cast<std::int32_t>((kBeachTop - turtle.startZ) / length);
  // At tempo 120, with the lane 1 unit inside its lead and travelSpeed 0.25, 4 seconds have
  // passed, so 8 beats. Shyness 0 then gives 8 steps. This only happens when leadLimit_ <= diff <
  // lead, and steps never pass kBeachTop.
  turtle.steps = std::min(static_cast<std::int32_t>(caughtUp * (1.0 - 0.25 * shyness(lane))), most);
  turtle.beats = static_cast<std::int32_t>(caughtUp);
  if (turtle.steps > 0) {
    layTrack(lane, x, turtle.startZ - 0.05f, turtle.startZ + float(turtle.steps) * length + 0.05f);
  }
}

void SandriftWorld::layTrack(std::int32_t lane, float x, float z0, float z1) {
  if (!(z1 > z0)) return;
  // The span from z0 = 0 to z1 = 1.2 becomes pieces [0, 0.5], [0.5, 1.0] and [1.0, 1.2], each its
  // own rectangle.
  for (float a = z0; a < z1; a += kTrackPiece) {
    const float b = std::min(a + kTrackPiece, z1);
    float least = 1e9f, greatest = -1e9f;
    for (int k = 0;; ++k) {
      const float z = a + float(k) * kTrackSample;
      // The loop lets one sample go past b, and that sample is clamped to b, so the wander at b
      // itself is counted.
      if (z > b + kTrackSample) break;
      const float wander = wobble(lane, std::min(z, b));
      least = std::min(least, wander);
      greatest = std::max(greatest, wander);
    }
    pending_.push_back({x + least - kTrackMargin, x + greatest + kTrackMargin, a, b});
  }
}

void SandriftWorld::handOverMarks() {
  frameMarks_.clear();
  const std::size_t waiting = pending_.size() - pendingFirst_;
  // Pending marks are handed over oldest first, so a burst of steps drains over several frames.
  const std::size_t moved = std::min(kMostFrameMarks, waiting);
  frameMarks_.insert(frameMarks_.end(), pending_.begin() + std::ptrdiff_t(pendingFirst_),
                     pending_.begin() + std::ptrdiff_t(pendingFirst_ + moved));
  pendingFirst_ += moved;
  // Once every mark is taken the vector is emptied, so its storage is reused rather than growing.
  if (pendingFirst_ == pending_.size()) {
    pending_.clear();
    pendingFirst_ = 0;
  }
  if (waiting > 0) marksMade_ = true;
}

}  // namespace lum
