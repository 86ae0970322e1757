// A kick brings one flying skein down onto the water: the nearest skein whose approach can be flown and whose
// run on the water stays clear of the geese already swimming, at most one landing every sixteen beats.
#include <algorithm>
#include <cmath>

#include "places/vol8/GeeseWorld.h"

namespace lum {
namespace {

GeeseVector flatUnit(float x, float z, GeeseVector fallback) {
  const float l = std::hypot(x, z);
  if (l <= 1e-6f) return fallback;
  return {x / l, 0, z / l};
}

// The first distance from `from` in steps of `step`, before `until`, where the path is down to `height`
// (raised by the bird's up offset scaled as in flight), or `until` when there is none.
float firstBelow(const GeesePath& path, float from, float until, float step, float height, float up) {
  // The search walks from `from` by `step`, so the answer is good to one step. The up scaling
  // matches flyBird's fade between heights 0.12 and 3.12.
  for (float n = from; n < until; n += step) {
    const float y = path.position(n).y;
    if (y + up * std::clamp((y - 0.12f) / 3, 0.0f, 1.0f) <= height) return n;
  }
  return until;
}

}  // namespace

// Only one skein lands at a time, and 16 beats must pass since the last landing.
void GeeseWorld::kickLanding() {
  if (std::any_of(skeins.begin(), skeins.end(), [](const GeeseSkein& s) { return s.inUse && s.state == 4; })) return;
  if (lastBeats - lastLandingBeats < 16) return;
  const float w = halfWidth();
  std::array<std::pair<float, int>, kSkeins> candidates{};
  std::size_t count = 0;
  for (int i = 0; i < kSkeins; ++i) {
    const GeeseSkein& skein = skeins[static_cast<std::size_t>(i)];
    // Candidates must be in state 0, 1 or 3 and between 15% and 75% along their path; a path with
    // no points counts as finished. They must also be 50 to 340 deep and within 0.9 of the half
    // width scaled by depth.
    if (!skein.inUse || (skein.state != 0 && skein.state != 1 && skein.state != 3)) continue;
    const GeeseVector p = skein.position(skein.distance);
    const float progress = skein.path.pointCount > 0
        ? skein.distance / std::max(skein.path.arc[static_cast<std::size_t>(skein.path.pointCount - 1)], 1.0f)
        : 1.0f;
    if (progress < 0.15f || progress > 0.75f || p.z < -340 || p.z > -50 || std::fabs(p.x) > 0.9f * w * -p.z) continue;
    candidates[count++] = {-p.z, i};
  }
  if (count == 0) return;
  sortNearestFirst(std::span(candidates.data(), count));
  // One drawn fraction, 0.2..0.4, serves every candidate. The nearest-ordered candidate whose plan
  // is flyable and whose water run is clear lands.
  const float frac = 0.2f + 0.2f * draw();
  GeesePath path;
  float startDistance = 0, touchdown = 0;
  GeeseVector approach;
  GeeseSkein* chosen = nullptr;
  for (std::size_t c = 0; c < count && !chosen; ++c) {
    GeeseSkein& skein = skeins[static_cast<std::size_t>(candidates[c].second)];
    if (planLanding(skein, frac, path, startDistance, touchdown, approach) &&
        landingClear(skein, path, startDistance, touchdown)) {
      chosen = &skein;
    }
  }
  if (!chosen) return;
  GeeseSkein& skein = *chosen;
  // If 15 or more geese would be on the water, the longest-rested skein leaves first, as
  // landingClear already assumed.
  if (birdsOnWater() + skein.birdCount >= 15) takeOff();
  skein.state = 4;
  skein.path = path;
  // The new path puts the skein at startDistance. Moving the difference into distanceOffset keeps
  // flyBird's weave phase continuous.
  skein.distanceOffset += skein.distance - startDistance;
  skein.distance = startDistance;
  skein.landingStart = startDistance;
  skein.touchdown = touchdown;
  skein.stateBeats = lastBeats;
  lastLandingBeats = lastBeats;
  float deepest = 0;
  for (std::int32_t i = 0; i < skein.birdCount; ++i) {
    GeeseBird& bird = birds[static_cast<std::size_t>(skein.members[static_cast<std::size_t>(i)])];
    bird.slotFrom = bird.shownOffset();
    bird.slotTo = geeseSlot(i, skein.split, 1.35f);
    bird.slotBlend = 0;
    bird.swingSide = 0;
    bird.waterLag = 0;
    bird.committed = false;
    deepest = std::max(deepest, bird.slotTo.z);
  }
  for (std::int32_t i = 0; i < skein.birdCount; ++i) {
    GeeseBird& bird = birds[static_cast<std::size_t>(skein.members[static_cast<std::size_t>(i)])];
    // Each goose flares where its own height, with its up offset, falls to 1.35. Its water run
    // ends 6.25 past touchdown, where its slowing speed reaches zero, plus how far it sits ahead
    // of the rearmost goose.
    bird.flareStart = touchdown > skein.landingStart
        ? firstBelow(skein.path, skein.landingStart, touchdown, 0.25f, 1.35f, bird.slotTo.y)
        : touchdown;
    bird.runEnd = touchdown + 6.25f + (deepest - bird.slotTo.z);
  }
}

bool GeeseWorld::planLanding(const GeeseSkein& skein, float frac, GeesePath& path, float& startDistance,
                             float& touchdown, GeeseVector& approachDir) const {
  const float w = halfWidth();
  const float s = skein.distance;
  const GeeseVector p = skein.position(s);
  const GeeseVector t = skein.tangent(s);
  const GeeseVector h = flatUnit(t.x, t.z, {0, 0, -1});
  // Touchdown lies 0.2..0.4 of the present depth out, kept to 26..60. It continues the heading's
  // sideways drift, kept within 0.45 of the half width there.
  const float depth = std::clamp(frac * -p.z, 26.0f, 60.0f);
  const float zT = -depth;
  const float tx = std::clamp(p.x + 1.2f * h.x * std::fabs(p.z + depth), -0.45f * w * depth, 0.45f * w * depth);
  const float reach = 0.55f * std::hypot(tx - p.x, zT - p.z);
  const GeeseVector c1{p.x + reach * h.x, p.y, p.z + reach * h.z};
  approachDir = flatUnit(tx - c1.x, zT - c1.z, {0, 0, -1});
  path.clear();
  // The path begins with 15 points of the old one, from 60 back to 4 back, so the flight stays
  // continuous. startDistance is the arc length to the goose's present point, which is appended
  // next.
  for (int i = 0; i < 15; ++i) path.append(skein.position(s - 60 * (1 - static_cast<float>(i) / 15)));
  const GeeseVector behind = skein.position(s - 4);
  startDistance = path.arc[static_cast<std::size_t>(path.pointCount - 1)] +
                  std::sqrt((p.x - behind.x) * (p.x - behind.x) + (p.y - behind.y) * (p.y - behind.y) +
                            (p.z - behind.z) * (p.z - behind.z));
  const GeeseVector target{tx, 0.12f, zT};
  const float n = 0.35f * std::sqrt((target.x - p.x) * (target.x - p.x) + (target.y - p.y) * (target.y - p.y) +
                                    (target.z - p.z) * (target.z - p.z));
  // A cubic Bézier runs from here to touchdown. It leaves along the present heading and arrives
  // along v, which descends toward 0.12. Both handles are 0.35 of the straight distance.
  GeeseVector v{tx - c1.x, 0.12f - 0.55f * p.y, zT - c1.z};
  const float vl = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  v = vl > 1e-6f ? GeeseVector{v.x / vl, v.y / vl, v.z / vl} : GeeseVector{0, 0, -1};
  const GeeseVector b0 = p, b1{p.x + n * h.x, p.y, p.z + n * h.z};
  const GeeseVector b2{target.x - n * v.x, target.y - n * v.y, target.z - n * v.z}, b3 = target;
  for (int j = 0; j <= 30; ++j) {
    const float u = static_cast<float>(j) / 30, r = 1 - u;
    const float k0 = r * r * r, k1 = 3 * r * r * u, k2 = 3 * r * u * u, k3 = u * u * u;
    path.append({k0 * b0.x + k1 * b1.x + k2 * b2.x + k3 * b3.x, k0 * b0.y + k1 * b1.y + k2 * b2.y + k3 * b3.y,
                 k0 * b0.z + k1 * b1.z + k2 * b2.z + k3 * b3.z});
  }
  touchdown = path.arc[static_cast<std::size_t>(path.pointCount - 1)];
  // Six more points, 4 apart along approachDir and sinking 0.02 each, form the water run beyond
  // touchdown.
  for (int k = 1; k <= 6; ++k) {
    const auto f = static_cast<float>(k);
    path.append({target.x + 4 * f * approachDir.x, target.y - 0.02f * f, target.z + 4 * f * approachDir.z});
  }
  return path.flyable(startDistance, touchdown);
}

// Checks every landing goose's run, from where the path drops to 1.35 to its own run end. Each
// point must stay 2.5 plus the obstacle's radius from every goose already swimming. The skein due
// to take off is skipped.
bool GeeseWorld::landingClear(const GeeseSkein& skein, const GeesePath& path, float startDistance,
                              float touchdown) const {
  const std::int32_t excluded = birdsOnWater() + skein.birdCount >= 15 ? earliestOnWater() : -1;
  float deepest = 0;
  for (std::int32_t i = 1; i < skein.birdCount; ++i) {
    deepest = std::max(deepest, 1.35f * 1.75f * static_cast<float>(geeseRank(i, skein.split)));
  }
  const float down = startDistance < touchdown ? firstBelow(path, startDistance, touchdown, 0.25f, 1.35f, 0)
                                               : touchdown;
  struct Obstacle {
    float x, z, radius;
  };
  std::array<Obstacle, kBirds> obstacles{};
  std::size_t count = 0;
  for (const GeeseBird& bird : birds) {
    if (!bird.inUse || !bird.onWater || bird.takeoffStage != 0 || bird.skein < 0 || bird.skein == excluded) continue;
    const GeeseSkein& own = skeins[static_cast<std::size_t>(bird.skein)];
    // A goose resting on the water stands for its whole paddling circle, radius at least 2, around
    // its centre; other geese count as points.
    const float radius = restsOnWater(own, bird) ? std::max(std::hypot(bird.paddleOffset.x, bird.paddleOffset.z), 2.0f)
                                                 : 0.0f;
    float x = bird.position.x, z = bird.position.z;
    if (radius != 0) {
      x -= bird.paddleOffset.x;
      z -= bird.paddleOffset.z;
    }
    const GeeseVector t = own.tangent(own.distance);
    const GeeseVector h = flatUnit(t.x, t.z, {0, 0, 0});
    // Each obstacle moves ahead along its skein's heading. The time used is the lander's remaining
    // distance at a speed of no less than 7.5, plus 2.5 seconds. For example, 40 units at 10 give
    // 6.5 s, so a swimmer at 0.5 moves 3.25.
    const float drifted = ((deepest + touchdown - startDistance) / std::max(skein.speed, 7.5f) + 2.5f) * own.speed;
    obstacles[count++] = {x + h.x * drifted, z + h.z * drifted, radius};
  }
  if (count == 0 || skein.birdCount == 0) return true;
  for (std::int32_t j = 0; j < skein.birdCount; ++j) {
    const GeeseVector slot = geeseSlot(j, skein.split, 1.35f);
    const float e = deepest + touchdown + 6.25f - slot.z;
    if (!(down < e + 0.5f)) continue;
    // Samples are taken every 0.5 from the drop point, with the last one clamped to the run end e.
    // The goose's slot is applied square to the local heading.
    for (float m = down; m < e + 0.5f; m += 0.5f) {
      const float o = std::min(e, m);
      const GeeseVector p = path.position(o);
      const GeeseVector ahead = path.position(o + 1), behind = path.position(o - 1);
      const GeeseVector h = flatUnit(ahead.x - behind.x, ahead.z - behind.z, {0, 0, -1});
      const float x = p.x - h.z * slot.x, z = p.z + h.x * slot.x;
      for (std::size_t i = 0; i < count; ++i) {
        if (std::hypot(obstacles[i].x - x, obstacles[i].z - z) < 2.5f + obstacles[i].radius) return false;
      }
    }
  }
  return true;
}

}  // namespace lum
