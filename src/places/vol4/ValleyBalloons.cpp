/*
 * Places the sky from seeded draws. draw mixes the seed, salt, index, attempt and a per-quantity
 * tag into one key for keyedUnit, so every quantity of every balloon has its own repeatable value.
 * spawnOne draws a candidate's kind, lane, look, sway and heights. clearanceAlong gives the lowest
 * height its lane allows over the stretch in view. searchPath picks the allowed height nearest the
 * wanted one. resetFlock runs these in index order, so balloons placed earlier constrain later
 * ones.
 */
#include "places/vol4/ValleyBalloons.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "os/Random.h"

namespace lum::valley {
namespace {

// The odd multipliers that keep seeds, salts, balloons and attempts apart, and one offset a drawn value.
constexpr std::uint64_t kSeedKey = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kSaltKey = 0xD1B54A32D192ED03ull;
constexpr std::uint64_t kIndexKey = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kAttemptKey = 0x165667B19E3779F9ull;

enum class Drawn : std::uint64_t {
  large = 0x0A11,
  depth = 0x0D3E,
  height = 0x4E16,
  secondHeight = 0x2E16,
  colour = 0xC010,
  phase = 0x9A5E,
  rate = 0x4A7E,
  delay = 0xDE1A,
  lateral = 0x1A7E,
  closePass = 0x5BEC,
  truckPosition = 0x7133,
  truckSpeed = 0x5CA1,
  jumpCountdown = 0x2C0D,
};

float draw(Drawn value, std::uint64_t seed, std::uint64_t salt, std::uint64_t index, std::uint64_t attempt) {
  return keyedUnit(seed * kSeedKey + salt * kSaltKey + index * kIndexKey + attempt * kAttemptKey +
                   static_cast<std::uint64_t>(value) * 0x100000001B3ull);
}

double smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

// The valley runs at an angle to the track: cross-valley and along-valley coordinates of a track point.
constexpr double kCos = 0.8678192;
// kCos² + kSin² is 1 to seven places, so the pair rotates track coordinates without scaling them.
constexpr double kSin = 0.4968801;

// Checks the four corners of the rectangle between t0 and t1 and depth ± halfWidth. It keeps the
// largest |across| and the largest along, because ground only rises as both grow.
double segmentClearance(double t0, double t1, double depth, double halfWidth, const ValleyShape& shape) {
  double across = 0, along = -std::numeric_limits<double>::infinity();
  for (const double t : {t0, t1}) {
    for (const double d : {depth - halfWidth, depth + halfWidth}) {
      across = std::max(across, std::abs(t * kCos + d * kSin));
      along = std::max(along, d * kCos - t * kSin);
    }
  }
  // The sides term is zero until |across| passes 120 - 20 - 12.21875 = 87.78125.
  const double sides = std::max(0.0, across + 12.21875 + 20 - 120) / 420;
  const double ground = shape.sidesRise * (1 - std::exp(-std::pow(sides, 1.6))) +
                        shape.farRise * smoothstep((along + 5.578125 - 1400) / 2800);
  const double meanRise = (shape.sidesRise + shape.farRise) / 2;
  // The high cover ramps in as ground climbs from 0.13 to 0.74 of the mean rise. With the default
  // shape that is from about 8.8 to 50.
  return ground + shape.cover / 2 + 0.5 +
         shape.highCover * smoothstep((ground - 0.13 * meanRise) / (0.74 * meanRise - 0.13 * meanRise));
}

}  // namespace

// Pads the stretch by the half-width and 1 more each side, then cuts it into pieces no longer than
// 50, with at least one. For example, half-width 9.1 from -100 to 100 is 220.2 long, which gives
// ceil(4.404) = 5 segments.
int clearanceSegments(float halfWidth, float from, float to) {
  const double start = std::min(from, to) - halfWidth - 1, end = std::max(from, to) + halfWidth + 1;
  return std::max(1, static_cast<int>(std::ceil((end - start) / 50)));
}

float clearanceAlong(float depth, float halfWidth, float from, float to, const ValleyShape& shape) {
  const double start = std::min(from, to) - halfWidth - 1, end = std::max(from, to) + halfWidth + 1;
  const int segments = clearanceSegments(halfWidth, from, to);
  const double step = (end - start) / segments;
  double highest = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < segments; ++i) {
    highest = std::max(highest, segmentClearance(start + i * step, start + (i + 1) * step, depth, halfWidth, shape));
  }
  // The highest clearance of any segment, plus 6 more.
  return static_cast<float>(highest + 6);
}

ValleyBalloon spawnOne(int index, std::uint64_t salt, float position, std::uint64_t seed, std::int32_t attempt,
                       float spread, const ValleyShape& shape) {
  const auto u = [&](Drawn value) { return draw(value, seed, salt, std::uint64_t(index), std::uint64_t(attempt)); };
  ValleyBalloon balloon;
  balloon.up = 1;
  balloon.laps = salt;
  balloon.attempts = attempt;
  // Kind 1, the big balloon, when its draw is below 0.07.
  balloon.kind = u(Drawn::large) < 0.07f ? 1 : 0;
  // The power of 1.6 favours near lanes. A draw from 0 to 1 gives a depth from 120 to 1500.
  balloon.depth = 120 + 1380 * std::pow(u(Drawn::depth), 1.6f);
  const float reach = static_cast<float>(visibleReach(spread, balloon.depth));
  const float low = clearanceAlong(balloon.depth, balloonRadius(balloon.kind), -reach, reach, shape);
  const float top = topAt(balloon.depth);
  balloon.height = low + (top - low) * (0.02f + 0.96f * std::pow(u(Drawn::height), 1.8f));
  balloon.x = position;
  // The % 8 folds a draw of exactly 1 back to pattern 0.
  balloon.pattern = static_cast<std::int32_t>(std::floor(8 * u(Drawn::colour))) % 8;
  balloon.swayPhase = 2 * std::numbers::pi * u(Drawn::phase);
  // One sway lasts between 25 and 50 seconds.
  balloon.swayRate = 2 * std::numbers::pi / (25 + 25 * u(Drawn::rate));
  balloon.askCountdown = 120 * u(Drawn::delay);
  balloon.preferredHeight = 25 + (top - 25) * (0.02f + 0.96f * std::pow(u(Drawn::secondHeight), 1.8f));
  return balloon;
}

namespace {

// Whether balloon `other`, in the sky, keeps a height of `height` at (x, depth) from a balloon of half-width
// `half`.
bool blocks(const ValleyBalloon& other, double x, float depth, float half, float height, float sign) {
  // Lanes farther apart than both radii and 6 more never block.
  const double room = half + balloonRadius(other.kind) + 6;
  if (std::abs(double(depth) - other.depth) >= room) return false;
  // Heights 33.3 or more apart never block.
  if (!(height < other.height + 33.3f && other.height < height + 33.3f)) return false;
  const bool ahead = sign * (other.x - x) >= 0;
  // With sign as the wind direction, a balloon ahead blocks when it is lower and one behind blocks
  // when it is higher. Any balloon within room + 0.5 across blocks outright.
  return (ahead && other.height < height) || (!ahead && other.height > height) || std::abs(other.x - x) < room + 0.5;
}

}  // namespace

float searchPath(const ValleyBalloons& sky, int index, double x, float depth, std::int32_t kind, float preferred,
                 float low, float high) {
  if (low > high) return -1;
  const float half = balloonRadius(kind);
  float best = -1;
  float bestDistance = std::numeric_limits<float>::max();
  const auto tryHeight = [&](float height) {
    // Only a strictly closer height replaces the best, so on a tie the earlier candidate wins.
    if (height < low || height > high || !(std::abs(height - preferred) < bestDistance)) return;
    for (std::size_t k = 0; k < ValleyBalloons::kBalloons; ++k) {
      const ValleyBalloon& other = sky.balloons[k];
      if (int(k) != index && other.up != 0 && blocks(other, x, depth, half, height, sky.windSign)) return;
    }
    best = height;
    bestDistance = std::abs(height - preferred);
  };
  tryHeight(std::clamp(preferred, low, high));
  tryHeight(low);
  tryHeight(high);
  for (std::size_t k = 0; k < ValleyBalloons::kBalloons; ++k) {
    const ValleyBalloon& other = sky.balloons[k];
    if (int(k) == index || other.up == 0) continue;
    if (std::abs(double(depth) - other.depth) > half + balloonRadius(other.kind) + 6) continue;
    // Besides each nearby balloon's own height, it tries 33.31 above and below, just past the 33.3
    // band in which two balloons can block each other.
    for (const float height : {other.height, other.height + 33.31f, other.height - 33.31f}) tryHeight(height);
  }
  return best;
}

void resetFlock(ValleyBalloons& sky, float spread, std::uint64_t seed, float sign, const ValleyShape& shape) {
  // The whole sky starts again, counters included.
  sky = ValleyBalloons{};
  sky.scale = spread;
  sky.windSign = sign >= 0 ? 1.0f : -1.0f;
  sky.terrain = shape;
  sky.seed = seed;
  for (std::size_t i = 0; i < ValleyBalloons::kBalloons; ++i) {
    ValleyBalloon& balloon = sky.balloons[i];
    // Attempts stop at the first one searchPath accepts. Each attempt redraws every quantity,
    // because attempt is part of each draw's key.
    for (std::int32_t attempt = 0; attempt < ValleyBalloons::kAttempts && balloon.up == 0; ++attempt) {
      ValleyBalloon candidate = spawnOne(int(i), 0, 0.0f, seed, attempt, spread, shape);
      const double reach = visibleReach(spread, candidate.depth);
      // A lateral draw from 0 to 1 puts x anywhere from -reach to +reach.
      const double x = (2.0 * draw(Drawn::lateral, seed, 0, i, std::uint64_t(attempt)) - 1) * reach;
      const float low =
          clearanceAlong(candidate.depth, balloonRadius(candidate.kind), float(-reach), float(reach), shape);
      const float height =
          searchPath(sky, int(i), x, candidate.depth, candidate.kind, candidate.height, low, topAt(candidate.depth));
      if (height < 0) continue;
      candidate.x = x;
      candidate.height = height;
      balloon = candidate;
    }
    if (balloon.up == 0) {
      // It waits on the ground for the sky's step to find it a place.
      balloon = spawnOne(int(i), 0, 0.0f, seed, ValleyBalloons::kAttempts, spread, shape);
      balloon.up = 0;
    }
  }
  sky.closePass.up = 1;
  // A draw from 0 to 1 makes this 10 to 30 seconds, and the jump countdown below 7.5 to 22.5.
  sky.closePassCountdown = (draw(Drawn::closePass, seed, 0, 0, 0) + 0.5) * 20;
  constexpr std::array<float, 6> kDirections = {1, 1, -1, 1, 1, -1};
  for (std::size_t t = 0; t < sky.trucks.size(); ++t) {
    // Positions run from 20 to 1800 along the road and speeds from 0.7 to 1.0.
    sky.trucks[t] = {20 + 1780 * draw(Drawn::truckPosition, seed, 0, t, 0), kDirections[t],
                     0.7f + 0.3f * draw(Drawn::truckSpeed, seed, 0, t, 0)};
  }
  sky.jumpCountdown = (draw(Drawn::jumpCountdown, seed, 0, 0, 0) + 0.5) * 15;
}

}  // namespace lum::valley
