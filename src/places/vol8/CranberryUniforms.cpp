/*
 * Copies the world's state into the flat float block the shaders read. packCranberry writes the
 * view scale, swell, heave phases, mist and drift lanes itself, and hands the boom to packBoom,
 * the rings to packRings and the figures to packPoints. Radii go into the spare fourth float of
 * slots that packPoints has already filled, so those writes must come after it.
 */
#include "places/vol8/CranberryUniforms.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/CranberryMath.h"
#include "places/vol8/CranberryWorld.h"

namespace lum {
namespace {

using cranberry::clamp01;
using cranberry::smooth;
namespace at = cranberry_block;

void packBoom(CranberryUniforms& block, const CranberryWorld& world) {
  const bool open = world.boomMode == BoomMode::Open;
  const bool spreading = world.boomMode == BoomMode::Spreading;
  const auto spread = static_cast<float>(world.spreadProgress);
  // gathered is 1 while Gathered and 0 while Open. While Closing it grows with the distance
  // closed, divided by 118. While Spreading it falls as twice the spread progress grows, clamped
  // before easing.
  float gathered = 1;
  if (open) {
    gathered = 0;
  } else if (world.boomMode == BoomMode::Closing) {
    gathered = clamp01((CranberryWorld::kBoomOut - world.boomPosition) / 118.0f);
  } else if (spreading) {
    gathered = 1.0f - smooth(clamp01(2.0f * spread));
  }
  block[8] = world.boomReach();
  block[9] = open ? 0.0f : 1.0f;
  block[10] = spreading ? 0.24f * smooth(clamp01(8.0f * spread)) : 0.0f;
  block[11] = world.aspect * 0.384f * 1.1f;
  block[12] = gathered * 0.36f;
  block[13] = gathered;
  block[14] = world.spreadRadius();
  block[15] = 0;
}

void packRings(CranberryUniforms& block, const CranberryWorld& world) {
  const std::size_t live = std::min<std::size_t>(world.ringCount, CranberryWorld::kRings);
  for (std::size_t i = 0; i < CranberryWorld::kRings; ++i) {
    float* entry = &block[at::kRings + 4 * i];
    if (i >= live) {
      std::fill(entry, entry + 4, 0.0f);
      continue;
    }
    // This is slot ringHead − 1 − i, so entry 0 is the ring sendRing wrote last. Adding 2·kRings
    // keeps the unsigned sum from wrapping below zero.
    const CranberryRing& ring = world.rings[(world.ringHead + 2 * CranberryWorld::kRings - 1 - i) % CranberryWorld::kRings];
    // (63 − i)/16 is at least 1 up to i = 47, so those rings keep full strength. Past that the
    // fade eases down; for example i = 55 gives smooth(0.5).
    const float fade = smooth(std::min(1.0f, static_cast<float>(63 - static_cast<int>(i)) / 16.0f));
    entry[0] = ring.x;
    entry[1] = ring.depth;
    entry[2] = ring.radius;
    entry[3] = ring.strength * fade;
  }
  block[at::kRingCount] = static_cast<float>(live);
}

template <std::size_t N>
void packPoints(float* out, const std::array<FigurePoint, N>& points) {
  for (const FigurePoint& p : points) {
    *out++ = p.x;
    *out++ = p.y;
    *out++ = p.z;
    *out++ = 0;
  }
}

}  // namespace

void packCranberry(CranberryUniforms& block, CranberryWorld& world) {
  block[2] = world.aspect;
  block[3] = world.aspect * 0.384f;
  block[4] = world.swell * 0.07f;
  for (std::size_t j = 0; j < 3; ++j) block[5 + j] = static_cast<float>(world.heavePhases[j]);
  packBoom(block, world);
  block[16] = world.mistLift;
  block[17] = static_cast<float>(world.mistPhase);
  block[18] = world.mistDensity;
  block[20] = world.sceneSeed;
  block[21] = world.sceneOffsetX;
  block[22] = world.sceneOffsetY;
  block[23] = 0;
  for (std::size_t i = 0; i < CranberryWorld::kLanes; ++i) block[at::kDrift + i] = static_cast<float>(world.drift[i]);
  packRings(block, world);
  const CranberryFigure raker = world.raker.figure(0);
  packPoints(&block[at::kRaker], raker);
  // 399 = 336 + 4·15 + 3, the fourth float of the sixteenth four-float slot after kRaker, so this
  // write follows packPoints.
  block[at::kRakerRadius] = CranberryRaker::boundingRadius(raker);
  packPoints(&block[at::kWildlife], world.wildlife.figures());
  // Slots 10 + 5i are the eight figure centres (10, 15, … 45). Each radius goes in its centre's
  // fourth float, taken from figureRadii, which the figures() call on the line above has just
  // refreshed.
  for (std::size_t i = 0; i < 8; ++i) block[at::kWildlife + 4 * (10 + 5 * i) + 3] = world.wildlife.figureRadii[i];
  world.wildlife.flock.pack(&block[at::kFlock]);
}

}  // namespace lum
