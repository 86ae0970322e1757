/*
 * Computes where one drop of the Falls is at any age, and sizes the falls from that same motion.
 * fallsBend derives the circular bend that joins free fall to the floor. fallsPath picks one of
 * three pieces by age: free fall until fallTime, the bend for duration seconds, then the run
 * across the floor. Each piece starts where the previous one ends, in both position and velocity.
 * fallsLayout reuses the bend to time a drop's whole run and so decide how many ranks of drops
 * exist.
 */
#include "places/vol3/falls/FallsPath.h"

#include <algorithm>
#include <cmath>

namespace lum {

// With the default settings (lipY 8, speed 2.2, g 9.81, turn 0.35, keep 0.55) this gives height
// 0.35, fallTime ≈ 1.249 s, impactSpeed ≈ 12.45, angle ≈ 1.393 rad, radius ≈ 0.425, runSpeed ≈
// 7.0, endZ ≈ 3.17 and duration ≈ 0.061 s.
FallsBend fallsBend(float lipY, float speed, float gravity, float turn, float keep) {
  FallsBend bend;
  const float g = std::max(gravity, 0.01f);
  const float v = std::max(speed, 0.01f);
  // The bend starts at most half the lip's height up, so even a low lip keeps some free fall.
  bend.height = std::min(std::max(lipY, 0.01f) * 0.5f, std::max(turn, 0.002f));
  bend.fallTime = std::sqrt(std::max(lipY - bend.height, 0.0f) * 2.0f / g);
  const float down = g * bend.fallTime;
  bend.impactSpeed = std::sqrt(down * down + v * v);
  bend.angle = std::atan2(down, v);
  // A circle tangent to the incoming path and to the floor drops radius·(1 − cos angle) across the
  // bend; solving that for the radius makes the drop equal height.
  bend.radius = bend.height / std::max(1.0f - std::cos(bend.angle), 0.001f);
  // Speed after the bend is the speed gained over the bend's drop, sqrt(impact² + 2g·height),
  // scaled by keep (at least 0.05).
  bend.runSpeed = std::max(keep, 0.05f) * std::sqrt(bend.impactSpeed * bend.impactSpeed + 2.0f * g * bend.height);
  bend.endZ = v * bend.fallTime + bend.radius * std::sin(bend.angle);
  // Time for the arc is its length divided by the mean of entry and exit speeds, because inTheBend
  // changes the speed linearly in time.
  bend.duration = bend.angle * bend.radius / std::max((bend.impactSpeed + bend.runSpeed) * 0.5f, 0.05f);
  return bend;
}

namespace {

FallsPathPoint freeFall(const float lip[3], float v, float g, float a) {
  return {lip[0], lip[1] - 0.5f * g * a * a, lip[2] + v * a, 0.0f, -g * a, v};
}

FallsPathPoint inTheBend(const float lip[3], const FallsBend& bend, float film, float tau) {
  const float s = bend.duration > 0.0f ? tau / bend.duration : 1.0f;
  const float remaining = bend.angle * (1.0f - s);
  const float w = bend.impactSpeed + s * (bend.runSpeed - bend.impactSpeed);
  // The centre sits radius above the floor, so the bend starts at height when remaining = angle
  // and ends at y = 0 (plus the film) when remaining = 0.
  const float centreY = bend.height + bend.radius * std::cos(bend.angle);
  return {lip[0],
          s * film / std::max(bend.runSpeed, 0.05f) + centreY - bend.radius * std::cos(remaining),
          lip[2] + bend.endZ - bend.radius * std::sin(remaining),
          0.0f,
          -w * std::sin(remaining),
          w * std::cos(remaining)};
}

FallsPathPoint onTheFloor(const float lip[3], const FallsBend& bend, float film, float tau, float jet) {
  const float j = std::max(jet, 0.05f);
  // The speed falls as runSpeed / (1 + runSpeed·t / jet), and the distance covered is jet·ln of
  // the same factor. With jet 9 and runSpeed 7, one second on the floor leaves 3.94 m/s after 5.18
  // m.
  const float slowing = 1.0f + bend.runSpeed * (tau - bend.duration) / j;
  const float w = bend.runSpeed / slowing;
  return {lip[0], film / std::max(w, 0.05f), lip[2] + bend.endZ + j * std::log(slowing), 0.0f, 0.0f, w};
}

}  // namespace

FallsPathPoint fallsPath(const float lip[3], float speed, float age, float gravity, float turn, float keep,
                         float jet) {
  const float g = std::max(gravity, 0.01f);
  const float v = std::max(speed, 0.01f);
  const float a = std::max(age, 0.0f);
  const FallsBend bend = fallsBend(lip[1], speed, gravity, turn, keep);
  if (bend.fallTime > a) return freeFall(lip, v, g, a);
  // The film over the floor thickens as it slows: its flow v³/g is shared by every speed it has.
  const float film = v * v * v / g;
  const float tau = a - bend.fallTime;
  if (bend.duration > tau) return inTheBend(lip, bend, film, tau);
  return onTheFloor(lip, bend, film, tau, jet);
}

FallsLayout fallsLayout(const FallsSettings& settings, std::uint32_t columns, std::uint32_t namedRanks) {
  FallsLayout layout;
  layout.columnSpacing = 2.0f * settings.halfWidth / float(std::max(columns, 2u) - 1);
  layout.rankInterval = layout.columnSpacing / std::max(settings.speed, 0.05f);
  const FallsBend bend = fallsBend(settings.height, settings.speed, kFallsGravity, settings.turn, settings.keep);
  const float j = std::max(settings.jet, 0.05f);
  // Inverts the floor's distance law to get the time needed to reach `run`. With the defaults: (14
  // − 3.17) / 9 = 1.20, e^1.20 = 3.33, and 9·2.33 / 7.0 ≈ 3.0 s.
  const float floorTime =
      j * (std::exp(std::max(settings.run - bend.endZ, 0.0f) / j) - 1.0f) / std::max(bend.runSpeed, 0.05f);
  layout.neededLife = bend.fallTime + bend.duration + floorTime;
  if (namedRanks != 0) {
    layout.ranks = namedRanks;
  } else {
    // The + 1 makes life at least neededLife. With the defaults, 4.31 s / 0.0455 s gives 95 + 1 =
    // 96 ranks. The count is capped at 512, and at least 2.
    const double wanted = std::ceil(double(layout.neededLife) / std::max(double(layout.rankInterval), 0.0001)) + 1;
    layout.ranks = wanted >= 512.0 || !std::isfinite(wanted) ? 512u : std::max(2u, std::uint32_t(wanted));
  }
  layout.life = float(layout.ranks) * layout.rankInterval;
  layout.bendEndZ = bend.endZ;
  layout.runSpeed = bend.runSpeed;
  return layout;
}

}  // namespace lum
