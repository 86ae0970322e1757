/*
 * Draws each offset from seedFor with its own tag and spreads it into [0, 1); with fixed seeds,
 * both offsets stay 0 and only the launch number is kept.
 */
#include "effect/PlaceSeeds.h"

#include <cmath>

#include "os/LaunchSeed.h"

namespace lum::win {
namespace {

constexpr std::uint32_t kTimeTag = 0xC10CC10Cu;
constexpr std::uint32_t kBeatTag = 0xBEA7BEA7u;
constexpr double kMostTimeOffset = 600.0;
constexpr double kBeatSteps = 256.0;
constexpr double kBeatsAStep = 16.0;

// A seed spread to [0, 1) with 24 bits.
double unitOf(std::uint32_t seed) {
  const std::uint32_t spread = seed * 0x9E3779B1u;
  // The top 24 bits over 2^24, so the result is below 1.
  return static_cast<double>(spread >> 8) / 16777216.0;
}

}  // namespace

PlaceSeeds placeSeeds(std::uint32_t launch) {
  PlaceSeeds seeds;
  seeds.launch = launch;
  if (seedsFixed()) return seeds;
  seeds.seedTimeOffset = kMostTimeOffset * unitOf(seedFor(launch, kTimeTag));
  // trunc gives a step from 0 to 255, so the offset is 0 to 4,080 beats.
  seeds.beatOffset = kBeatsAStep * std::trunc(kBeatSteps * unitOf(seedFor(launch, kBeatTag)));
  return seeds;
}

}  // namespace lum::win
