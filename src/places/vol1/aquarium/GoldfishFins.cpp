/*
 * Gives each goldfish soft fins made of chains of points whose roots follow the body.
 * goldfishFinRays lays out 60 rays once and numbers their points consecutively into lists of 418
 * entries. Each frame, goldfishFins computes rest places in tank space, then either snaps the
 * points there or runs three spring substeps, re-chains the shown points to the rays' lengths and
 * resets any non-finite point. It needs goldfishSpine to have run first for the spine and
 * transformNow. goldfishFinVertices then brings the shown points back into the fish's frame for
 * the mesh, whose triangles depend only on the ray layout.
 */
#include "places/vol1/aquarium/GoldfishFins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "places/vol1/aquarium/GoldfishBody.h"

namespace lum {
namespace {

struct PairedFin {
  float rootT, length, stiffness, finNumber, sideOffset, heightOffset, dirX, dirY, dirSide;
  bool paddles;
};

// The pectoral, pelvic and anal pairs; only the pectoral pair paddles. The offsets scale the half
// width and belly depth at each ray's root.
constexpr PairedFin kPairedFins[] = {
    {0.27f, 0.27f, 90, 2, 0.85f, -0.35f, -0.75f, -0.45f, 0.55f, true},
    {0.5f, 0.22f, 70, 3, 0.3f, -0.92f, -0.6f, -0.75f, 0.25f, false},
    {0.8f, 0.22f, 70, 4, 0.25f, -0.9f, -0.8f, -0.55f, 0.2f, false},
};

// A ray's first point follows straight on from the previous ray's last, so the rays' points are
// contiguous and must be added in their final order.
void addRay(Goldfish& fish, FinRay ray, int points, int group) {
  ray.points = points;
  ray.finGroup = group;
  ray.firstPoint = fish.finRays.empty() ? 0 : fish.finRays.back().firstPoint + fish.finRays.back().points;
  fish.finRays.push_back(ray);
}

void addTail(Goldfish& fish) {
  for (int lobe = 0; lobe < 2; ++lobe) {
    const float s = lobe == 0 ? -1.0f : 1.0f;
    for (int i = 0; i <= 10; ++i) {
      const float e = static_cast<float>(i) / 10.0f;
      const float g = (1.0f - 2.0f * e) * 0.62f;
      FinRay ray;
      ray.t = 1;
      ray.sideOffset = 0.004f * s;
      ray.heightOffset = 0.9f * goldfishBackHeight(fish, 1) +
                         e * (-0.9f * goldfishBellyDepth(fish, 1) - 0.9f * goldfishBackHeight(fish, 1));
      // x is negative because the tangents point forward, so the rays trail backwards.
      ray.direction = normalisedOr(
          {-std::cos(g) * std::cos(0.35f * s), std::sin(g), std::cos(g) * std::sin(0.35f * s)}, {-1, 0, 0});
      ray.length = fish.tailLength * (1.0f - 0.4f * (1.0f - std::pow(std::fabs(2.0f * e - 1.0f), 1.5f)));
      ray.across = lobe == 0 ? e / 2.0f : 0.5f + e / 2.0f;
      ray.stiffness = 70;
      addRay(fish, ray, 10, lobe);
    }
  }
}

// Eight rays of six points (48 points, group 2) are rooted from t 0.3 to 0.64. They lean back from
// 0.6 to 1.15 rad off the vertical and shorten from 0.44 to 0.16 lengths.
void addDorsal(Goldfish& fish) {
  for (int i = 0; i <= 7; ++i) {
    const float c = static_cast<float>(i) / 7.0f;
    const float d = 0.6f + 0.55f * c;
    FinRay ray;
    ray.t = 0.3f + 0.34f * c;
    ray.heightOffset = 0.95f * goldfishBackHeight(fish, ray.t);
    ray.direction = {-std::sin(d), std::cos(d), 0};
    ray.length = (0.44f - 0.28f * c) * fish.length;
    ray.finNumber = 1;
    ray.across = c;
    ray.stiffness = 80;
    addRay(fish, ray, 6, 2);
  }
}

void addPairs(Goldfish& fish) {
  int group = 3;
  for (const PairedFin& fin : kPairedFins)
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex, ++group) {
      const float s = sideIndex == 0 ? -1.0f : 1.0f;
      for (int j = 0; j <= 4; ++j) {
        const float f = static_cast<float>(j) / 4.0f;
        FinRay ray;
        ray.t = fin.rootT + 0.05f * f;
        ray.sideOffset = s * fin.sideOffset * goldfishHalfWidth(fish, ray.t);
        ray.heightOffset = fin.heightOffset * goldfishBellyDepth(fish, ray.t);
        ray.direction = normalisedOr({fin.dirX - 0.25f * f, fin.dirY + 0.15f * f, s * fin.dirSide}, {-1, 0, 0});
        ray.length = (1.0f - 0.35f * f) * fin.length * fish.length;
        ray.finNumber = fin.finNumber;
        ray.across = sideIndex == 0 ? f / 2.0f : 0.5f + f / 2.0f;
        ray.stiffness = fin.stiffness;
        // The pectoral sides carry -1 and +1, so restPlaces turns them in opposite directions.
        ray.paddleSide = fin.paddles ? static_cast<int>(s) : 0;
        addRay(fish, ray, 5, group);
      }
    }
}

// The transform is read as three rows of four, with the translation in the last column.
TankVec toTank(const Goldfish& fish, TankVec p) {
  const TankTransform& m = fish.transformNow;
  return {m[3] + p.x * m[0] + p.y * m[1] + p.z * m[2], m[7] + p.x * m[4] + p.y * m[5] + p.z * m[6],
          m[11] + p.x * m[8] + p.y * m[9] + p.z * m[10]};
}

// Subtracts the translation and applies the transposed rotation, which undoes toTank when the
// rotation is orthonormal.
TankVec toFish(const Goldfish& fish, TankVec p) {
  const TankTransform& m = fish.transformNow;
  const TankVec d = p - TankVec{m[3], m[7], m[11]};
  return {d.x * m[0] + d.y * m[4] + d.z * m[8], d.x * m[1] + d.y * m[5] + d.z * m[9],
          d.x * m[2] + d.y * m[6] + d.z * m[10]};
}

void restPlaces(Goldfish& fish) {
  // The pectoral paddle angle: its amplitude is 0.55 rad when the fish is still and falls to 0.165
  // rad at speeds of 0.12 and above.
  const float paddle = std::sin(fish.flutterPhase) *
                       (0.3f + 0.7f * (1.0f - std::clamp(fish.measuredSpeed / 0.12f, 0.0f, 1.0f))) * 0.55f;
  // The same sway factor the body's wave uses, so the tail rays continue that wave.
  const float sway = fish.cruisingSpeed > 0
                         ? std::clamp(0.35f + 0.65f * fish.measuredSpeed / fish.cruisingSpeed, 0.35f, 1.2f)
                         : 0.35f;
  for (const FinRay& ray : fish.finRays) {
    const SpineSample at = sampleSpine(fish.spine, ray.t);
    const TankVec root = at.position + at.side * ray.sideOffset + TankVec{0, ray.heightOffset, 0};
    // The ray's stored direction is in spine-local axes (tangent, up, side), so it turns with the
    // bent spine.
    TankVec d = at.tangent * ray.direction.x + TankVec{0, ray.direction.y, 0} + at.side * ray.direction.z;
    if (ray.paddleSide != 0) d = turnedAboutVertical(d, static_cast<float>(ray.paddleSide) * paddle);
    const float segment = ray.length / static_cast<float>(ray.points - 1);
    for (int i = 0; i < ray.points; ++i) {
      TankVec p = root + d * (segment * static_cast<float>(i));
      // Tail rays extend the body's travelling wave past the tail base. The wave's value at the
      // base is subtracted, so the offset is zero at the root and grows along the ray.
      if (ray.finNumber == 0 && i > 0 && fish.length > 0) {
        const float m = segment * static_cast<float>(i);
        const float wave = std::sin(fish.tailPhase - 4.08407f * (1.0f + m / fish.length)) -
                           std::sin(fish.tailPhase - 4.08407f);
        p = p + at.side * (wave * 0.08f * fish.length * sway);
      }
      // Rest places are kept in tank space, so the fin points of a moving fish are left behind and
      // lag.
      fish.finRest[static_cast<std::size_t>(ray.firstPoint + i)] = toTank(fish, p);
    }
  }
}

// The root is pinned to its rest place, and every other point is a damped spring towards its own
// rest place, not towards its neighbours. The angular frequency falls from stiffness at the root
// to 0.4 × stiffness at the tip, and the damping ratio falls from 0.8 to 0.45. Velocity is updated
// before position. A point never lags by more than 0.7 × i segments; for a tail of 0.062, the
// tip's reach is about 0.043.
void substep(Goldfish& fish, const FinRay& ray, float h) {
  const auto first = static_cast<std::size_t>(ray.firstPoint);
  fish.finPositions[first] = fish.finRest[first];
  fish.finVelocities[first] = {};
  const float segment = ray.length / static_cast<float>(ray.points - 1);
  for (int i = 1; i < ray.points; ++i) {
    const std::size_t k = first + static_cast<std::size_t>(i);
    const float e = static_cast<float>(i) / static_cast<float>(ray.points - 1);
    const float w = (1.0f - 0.6f * e) * ray.stiffness, damping = 2.0f * (0.8f - 0.35f * e) * w;
    TankVec& position = fish.finPositions[k];
    TankVec& velocity = fish.finVelocities[k];
    velocity = velocity + (w * w * (fish.finRest[k] - position) - damping * velocity) * h;
    TankVec next = position + velocity * h;
    const float reach = 0.7f * static_cast<float>(i) * segment, away = length(next - fish.finRest[k]);
    if (away > reach) {
      next = fish.finRest[k] + (next - fish.finRest[k]) * (reach / away);
      // Velocity is reset to the clamped displacement so it stops carrying the point past the
      // limit.
      velocity = (next - position) * (1.0f / h);
    }
    position = next;
  }
}

// The shown fin keeps its rays' lengths while the simulated points stretch.
void showChains(Goldfish& fish) {
  // Because each simulated point chases only its rest place, neighbours drift apart or together.
  // Each shown point is placed one segment from the previous one along the simulated direction, or
  // along the rest direction when two simulated points coincide.
  for (const FinRay& ray : fish.finRays) {
    const auto first = static_cast<std::size_t>(ray.firstPoint);
    const float segment = ray.length / static_cast<float>(ray.points - 1);
    fish.finShown[first] = fish.finPositions[first];
    for (std::size_t k = first + 1; k < first + static_cast<std::size_t>(ray.points); ++k) {
      const TankVec restWay = normalisedOr(fish.finRest[k] - fish.finRest[k - 1], {-1, 0, 0});
      fish.finShown[k] = fish.finShown[k - 1] +
                         normalisedOr(fish.finPositions[k] - fish.finPositions[k - 1], restWay) * segment;
    }
  }
}

void mendNonFinite(Goldfish& fish) {
  for (std::size_t k = 0; k < fish.finPositions.size(); ++k) {
    const TankVec p = fish.finPositions[k], v = fish.finVelocities[k];
    // The sum of the six components is non-finite when any of them is NaN or infinite, so one test
    // covers them all.
    if (std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z)) continue;
    fish.finPositions[k] = fish.finShown[k] = fish.finRest[k];
    fish.finVelocities[k] = {};
  }
}

// The ray of the same group `step` rays away, or the ray itself at the group's edge.
std::size_t neighbourRay(const Goldfish& fish, std::size_t r, int step) {
  // Signed arithmetic lets a step of -1 at ray 0 be detected instead of wrapping around.
  const long n = static_cast<long>(r) + step;
  if (n < 0 || n >= static_cast<long>(fish.finRays.size())) return r;
  const auto k = static_cast<std::size_t>(n);
  return fish.finRays[k].finGroup == fish.finRays[r].finGroup ? k : r;
}

std::vector<std::uint32_t> makeFinIndices() {
  // The ray layout does not depend on the fish's sizes, so a default fish gives the same indices
  // as any real one.
  Goldfish fish;
  goldfishFinRays(fish);
  std::vector<std::uint32_t> out;
  for (std::size_t r = 0; r + 1 < fish.finRays.size(); ++r) {
    const FinRay &a = fish.finRays[r], &b = fish.finRays[r + 1];
    // Rays of different groups, including the two tail lobes, are never joined, so each group
    // forms its own surface.
    if (a.finGroup != b.finGroup) continue;
    // Neighbouring rays in a group have the same point count, so point n faces point n; this gives
    // 311 quads, or 622 triangles, in all.
    for (int n = 0; n + 1 < a.points; ++n) {
      const auto p = static_cast<std::uint32_t>(a.firstPoint + n), q = static_cast<std::uint32_t>(b.firstPoint + n);
      out.insert(out.end(), {p, q, p + 1, p + 1, q, q + 1});
    }
  }
  return out;
}

}  // namespace

void goldfishFinRays(Goldfish& fish) {
  fish.finRays.clear();
  addTail(fish);
  addDorsal(fish);
  addPairs(fish);
  // 418 with the rays above; finRays is never empty at this point.
  const auto points = static_cast<std::size_t>(fish.finRays.back().firstPoint + fish.finRays.back().points);
  for (auto* list : {&fish.finPositions, &fish.finVelocities, &fish.finRest, &fish.finShown})
    list->assign(points, TankVec{});
  fish.finVertices.assign(points, RayVertex{});
}

void goldfishFins(Goldfish& fish, float dt, bool rest) {
  restPlaces(fish);
  // A NaN or non-positive dt is treated like a rest request: every point snaps to its rest place
  // and all velocities are cleared.
  if (rest || !(dt > 0)) {
    fish.finPositions = fish.finRest;
    fish.finShown = fish.finRest;
    std::fill(fish.finVelocities.begin(), fish.finVelocities.end(), TankVec{});
    return;
  }
  // Each point depends only on its own rest place, so the order of rays does not matter; splitting
  // dt into thirds shortens each spring step.
  const float h = dt / 3.0f;
  for (int step = 0; step < 3; ++step)
    for (const FinRay& ray : fish.finRays) substep(fish, ray, h);
  showChains(fish);
  // Runs after showChains, so a broken point's shown place is also put back at rest.
  mendNonFinite(fish);
}

void goldfishFinVertices(Goldfish& fish) {
  // The vertices are made in the fish's frame, the same frame as the body mesh.
  for (std::size_t r = 0; r < fish.finRays.size(); ++r) {
    const FinRay& ray = fish.finRays[r];
    const FinRay &before = fish.finRays[neighbourRay(fish, r, -1)], &after = fish.finRays[neighbourRay(fish, r, 1)];
    for (int i = 0; i < ray.points; ++i) {
      const auto k = static_cast<std::size_t>(ray.firstPoint + i);
      // Differences are central inside a ray and one-sided at its ends. across uses the
      // neighbouring rays of the group at the same index, and an edge ray uses itself on one side.
      const std::size_t next = k + (i + 1 < ray.points ? 1 : 0), previous = k - (i > 0 ? 1 : 0);
      const TankVec along = toFish(fish, fish.finShown[next]) - toFish(fish, fish.finShown[previous]);
      const TankVec across = toFish(fish, fish.finShown[static_cast<std::size_t>(after.firstPoint + i)]) -
                             toFish(fish, fish.finShown[static_cast<std::size_t>(before.firstPoint + i)]);
      const TankVec p = toFish(fish, fish.finShown[k]), n = normalisedOr(cross(along, across), {0, 0, 1});
      // u runs from 0 to 1 along the ray. v holds the fin number in its integer part and the place
      // across the fin in its fraction; across is capped at 0.999 so that 1 cannot spill into the
      // next fin, and a pelvic ray with across 1 gives 3.999.
      fish.finVertices[k] = {{p.x, p.y, p.z}, {n.x, n.y, n.z},
                             static_cast<float>(i) / static_cast<float>(ray.points - 1),
                             ray.finNumber + std::min(ray.across, 0.999f)};
    }
  }
}

std::span<const std::uint32_t> goldfishFinIndices() {
  static const std::vector<std::uint32_t> indices = makeFinIndices();
  return indices;
}

}  // namespace lum
