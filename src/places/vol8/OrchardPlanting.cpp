/*
 * Builds each planted tree's per-frame instance from its cell, the wind and its band's sway. It
 * also moves single points of a tree through the same branch sway, so the processor knows where a
 * point of the tree is now. treeInstance reads the cell and the wind once. swayEntry gives each
 * branch four sines from its own phases plus phases shared by level. swayThroughBranches walks a
 * point up the parent chain, turning it about each branch's origin with rotateAbout. hangApple
 * adds the apple's own swing below its swayed attachment point, and toWorld places any local point
 * by the instance's yaw, scale and position.
 */
#include "places/vol8/OrchardPlanting.h"

#include <algorithm>
#include <cmath>

namespace lum::orchard {
namespace {

// Rounds a branch's float depth to the nearest level, so 1.4 gives 1 and 1.5 gives 2.
int levelOf(float depth) { return static_cast<int>(depth + 0.5f); }

constexpr Point kUp{0, 1, 0, 0};

}  // namespace

OrchardTreeInstance treeInstance(int column, int row, const OrchardWind& wind,
                                 const std::array<OrchardBandSway, 8>& bandSways, std::uint64_t fallenMask) {
  const TreeCell cell = treeCell(column, row);
  const double direction = wind.direction();
  const float felt = wind.localStrength(cell.x, cell.z);
  // o is the felt wind times 3.6. windPressure squares o/17.2, so o = 8.6 gives 0.25, and windBend
  // reaches its cap of 1 once o is 13.
  const float o = 3.6f * felt;
  OrchardTreeInstance instance;
  instance.x = cell.x;
  instance.yaw = cell.yaw;
  instance.z = cell.z;
  instance.scale = cell.scale;
  // The wind's heading less the tree's yaw, so windDirX and windDirZ are in the tree's own frame.
  const float relative = static_cast<float>(direction) - cell.yaw;
  instance.windDirX = std::cos(relative);
  instance.windPressure = (o / 17.2f) * (o / 17.2f);
  instance.windDirZ = std::sin(relative);
  instance.windBend = std::min(o / 13.0f, 1.0f);
  // windExcess ramps from 0 at o = 1.35 to its cap of 0.2 at o ≈ 2.6.
  instance.windExcess = std::min(std::max((o - 1.35f) / 1.2499999f, 0.0f), 1.0f) * 0.2f;
  instance.flutter = std::min(0.8f * felt, 1.0f) * 0.3f;

  // The band's lean along the wind and its sway across it, turned into the tree's own frame.
  const OrchardBandSway& band = bandSways[static_cast<std::size_t>(cell.band)];
  const double c = std::cos(direction);
  const double s = std::sin(direction);
  // Despite their names, these two lines turn the (lean, sway) pair by the world wind direction
  // into world x and z. The next two lines then turn that vector by -yaw into the tree's frame.
  const double along = cell.leanGain * band.lean * c - cell.crossGain * band.sway * s;
  const double across = cell.leanGain * band.lean * s + cell.crossGain * band.sway * c;
  const double yaw = cell.yaw;
  instance.leanX = static_cast<float>(along * std::cos(yaw) + across * std::sin(yaw));
  instance.leanZ = static_cast<float>(-along * std::sin(yaw) + across * std::cos(yaw));

  instance.kind = static_cast<float>(cell.kind);
  // The 48-bit fallen mask is split into two 24-bit halves because a float holds integers exactly
  // only up to 2^24. Bits above 48 are dropped.
  instance.fallenLow = static_cast<float>(fallenMask & 0xFFFFFFu);
  instance.fallenHigh = static_cast<float>((fallenMask >> 24) & 0xFFFFFFu);
  instance.one = 1;
  return instance;
}

OrchardSwayEntry swayEntry(const OrchardBranch& branch, const std::array<float, 16>& phases) {
  // Depths past 4 share the level-4 phases. phases[0..4] feed the first sine and phases[8..12] the
  // second; indices 7 and 15 are read by hangApple instead.
  const std::size_t level = static_cast<std::size_t>(std::clamp(levelOf(branch.depth), 0, 4));
  const float a = branch.swayPhaseA + phases[level];
  const float b = branch.swayPhaseB + phases[level + 8];
  // These are read as e[0..3] by swayThroughBranches: two phase sines and two offset copies of
  // them.
  return {{std::sin(a), std::sin(b), std::sin(b + 1.3f), std::sin(a + 2.1f)}};
}

Point rotateAbout(Point point, Point origin, Point rotation) {
  const float angleSquared = dot(rotation, rotation);
  // A near-zero rotation returns the point unchanged, avoiding a division by a vanishing angle.
  if (angleSquared < 1e-14f) return point;
  const Point r = point - origin;
  float sinOverAngle, oneLessCosOverSquare, cosine;
  // Up to an angle of 0.5 rad, Taylor series stand in for sin(θ)/θ and (1−cos θ)/θ², whose
  // divisions lose precision as θ shrinks. For example, θ² = 0.25 gives 0.958854 against the exact
  // 0.958851.
  if (angleSquared <= 0.25f) {
    sinOverAngle = 1 - angleSquared / 6 + angleSquared * angleSquared / 120;
    oneLessCosOverSquare = 0.5f - angleSquared / 24 + angleSquared * angleSquared / 720;
    cosine = 1 - angleSquared * oneLessCosOverSquare;
  } else {
    const float angle = std::sqrt(angleSquared);
    sinOverAngle = std::sin(angle) / angle;
    cosine = std::cos(angle);
    oneLessCosOverSquare = (1 - cosine) / angleSquared;
  }
  // Rodrigues' formula with the unnormalised axis, its length folded into the two factors.
  return origin + cosine * r + sinOverAngle * cross(rotation, r) +
         (oneLessCosOverSquare * dot(rotation, r)) * rotation;
}

Point swayThroughBranches(Point point, std::int32_t branch, std::span<const OrchardBranch> branches,
                          std::span<const OrchardSwayEntry> sway, const OrchardTreeInstance& instance) {
  const Point wind{instance.windDirX, 0, instance.windDirZ, 0};
  const Point across{-instance.windDirZ, 0, instance.windDirX, 0};
  // Follows at most six links, the branch and five ancestors. It stops at the trunk's parent of -1
  // or at an index outside either span.
  for (int link = 0; link < 6 && branch >= 0 && static_cast<std::size_t>(branch) < branches.size() &&
                     static_cast<std::size_t>(branch) < sway.size();
       ++link) {
    const OrchardBranch& b = branches[static_cast<std::size_t>(branch)];
    const float* e = sway[static_cast<std::size_t>(branch)].values;
    const int level = levelOf(b.depth);
    // Levels 0 and 1 take the full wind bend; levels 2, 3 and deeper take 0.6, 0.3 and 0.2 of it.
    const float weight = level < 2 ? 1.0f : level == 2 ? 0.6f : level == 3 ? 0.3f : 0.2f;
    const float g = instance.windBend * weight;
    // Only scaffold limbs (level 1) carry the band's lean. The lean's part along the wind adds to
    // h, and its part across the wind adds to q.
    const float trunkTerm = level == 1 ? 0.41666666f : 0.0f;
    const float a = b.swayAmplitude;
    const float h = a * (0.55f * instance.windPressure + 0.45f * g * (0.68f * e[0] + 0.32f * e[1])) +
                    trunkTerm * (instance.leanX * wind.x + instance.leanZ * wind.z);
    const float q = 0.38f * a * g * e[2] + trunkTerm * (instance.leanZ * wind.x - instance.leanX * wind.z);
    const float v = 0.22f * a * g * e[3];
    const Point t{b.directionX, b.directionY, b.directionZ, 0};
    // The axis mixes t×up, t×wind and t×across. The vector's length is the angle rotateAbout turns
    // by.
    const Point rotation = v * cross(t, kUp) + h * cross(t, wind) + q * cross(t, across);
    point = rotateAbout(point, {b.originX, b.originY, b.originZ, 0}, rotation);
    // Steps to the parent; the trunk's -1 ends the loop at the next check.
    branch = static_cast<std::int32_t>(b.parent);
  }
  return point;
}

Point hangApple(const OrchardApple& apple, std::span<const OrchardBranch> branches,
                std::span<const OrchardSwayEntry> sway, const OrchardTreeInstance& instance,
                const std::array<float, 16>& phases) {
  const Point swayed = swayThroughBranches({apple.x, apple.y, apple.z, 0}, static_cast<std::int32_t>(apple.branch),
                                           branches, sway, instance);
  const Point wind{instance.windDirX, 0, instance.windDirZ, 0};
  const Point across{-instance.windDirZ, 0, instance.windDirX, 0};
  // Each apple's random1 gives it its own phase, so apples on one tree swing out of step. Shared
  // phases 7 and 15 drive the swing.
  const float phi = kTwoPi * apple.random1;
  const float t = 0.1f * instance.windPressure + 0.3f * instance.flutter * std::sin(phi + phases[7]);
  const float e = 0.16f * instance.flutter * std::sin(1.7f * phi + phases[15]);
  const Point rotation = t * cross(wind, kUp) + e * cross(across, kUp);
  const Point down{0, -1, 0, 0};
  // With a near-zero swing the stalk hangs straight down; otherwise down is turned about the
  // origin.
  const Point hanging = length(rotation) < 1e-7f ? down : rotateAbout(down, {}, rotation);
  // The centre hangs 0.85 of the radius plus the stalk below the swayed attachment point.
  return swayed + (0.85f * apple.radius + apple.stalk) * hanging;
}

Point toWorld(Point local, const OrchardTreeInstance& instance) {
  const float c = std::cos(instance.yaw);
  const float s = std::sin(instance.yaw);
  // Turns by yaw about the vertical, scales uniformly and offsets by the tree's x and z. y is only
  // scaled, so the tree's foot stays at height 0.
  return {instance.x + instance.scale * (c * local.x - s * local.z), instance.scale * local.y,
          instance.z + instance.scale * (s * local.x + c * local.z), 0};
}

}  // namespace lum::orchard
