/*
 * Lays out the valley's land from integer cell coordinates alone: cellHash and unitRandom turn a
 * cell and a salt into repeatable numbers in [0, 1), from which each cell gets a jittered site, a
 * pasture choice, maybe a building and maybe a tree. fieldCell finds the nearest site to a warped
 * point and its distance to the nearest border with a neighbour's region. The road and its branch
 * are curves x of z with their slopes, so distances across them can be estimated. collectLandmarks
 * walks a fixed block of cells for kind 2 buildings clear of both roads.
 */
#include "places/vol4/ValleyFields.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace lum::valley {
namespace {

// Salts for unitRandom, one per choice, so each choice about a cell draws its own number from the
// same cell hash.
constexpr std::uint32_t kSiteX = 0xCB1AB31F, kSiteZ = 0x9635663E, kPasture = 0x7CC5E50F;
constexpr std::uint32_t kYaw = 0x655CAE63, kBuilding = 0x9A41FB44, kSize = 0x30776182, kPlain = 0xFB9214A1,
                        kAnnex = 0x91C77ADF, kWing = 0xC6ACC7C0;
constexpr std::uint32_t kTreeRadius = 0x4372ACCF, kTreeHeight = 0x0E8D5FEE, kTreeX = 0xD9A8130D,
                        kTreeZ = 0xA4C2C62C, kTree = 0x7857F9B0;
// At z 500 roadX comes to about 137.33, so the branch leaves the road there at x kBranchX.
constexpr double kBranchStart = 500;
constexpr double kBranchX = 137.32097;

// The horizontal gap to the curve, scaled by 1 / sqrt(1 + slope²) to estimate the distance across
// it: a gap of 10 where the slope is 0.75 gives 10 / 1.25 = 8.
double distanceAcross(double x, double along, double slope) {
  return std::abs(x - along) / std::sqrt(1 + slope * slope);
}

}  // namespace

// Negative indices wrap to unsigned, so cells left of zero hash like any other.
std::uint32_t cellHash(std::int32_t i, std::int32_t j) {
  return (static_cast<std::uint32_t>(i) * 0x8DA6B343u) ^ (static_cast<std::uint32_t>(j) * 0xD8163841u);
}

// The final xor of two shifts keeps at most 24 bits, so the result is a multiple of 2^-24 in [0,
// 1).
float unitRandom(std::uint32_t h, std::uint32_t salt) {
  std::uint32_t x = h ^ salt;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  const std::uint32_t v = (x >> 8) ^ (x >> 24);
  return float(v) * 0x1.0p-24f;
}

// Each site lies 0.15 to 0.85 of the way across its cell on both axes, so sites of different cells
// are at least 0.3 cells apart.
std::array<float, 2> cellSite(std::int32_t i, std::int32_t j) {
  const std::uint32_t h = cellHash(i, j);
  return {(float(i) + 0.15f + 0.7f * unitRandom(h, kSiteX)) * kCell,
          (float(j) + 0.15f + 0.7f * unitRandom(h, kSiteZ)) * kCell};
}

bool isPasture(std::int32_t i, std::int32_t j) { return unitRandom(cellHash(i, j), kPasture) < 0.7f; }

FieldCell fieldCell(float x, float z) {
  // The borders between the sites' regions are warped, so that the walls wander like old field walls.
  const float wx = x + 5 * std::sin(z / 47 + 1.3f) + 2.5f * std::sin((x + z) / 23);
  const float wz = z + 5 * std::sin(x / 53 + 0.4f) + 2.5f * std::sin((x - z) / 29);
  const auto a = static_cast<std::int32_t>(std::floor(wx / kCell));
  const auto b = static_cast<std::int32_t>(std::floor(wz / kCell));
  FieldCell field;
  float nearest = 0;
  bool found = false;
  // The first site found is taken, and only a strictly nearer one replaces it, so ties keep the
  // earlier cell in j-then-i order.
  for (std::int32_t j = b - 1; j <= b + 1; ++j) {
    for (std::int32_t i = a - 1; i <= a + 1; ++i) {
      const std::array<float, 2> site = cellSite(i, j);
      const float d2 = (site[0] - wx) * (site[0] - wx) + (site[1] - wz) * (site[1] - wz);
      if (found && d2 >= nearest) continue;
      found = true;
      nearest = d2;
      field.cellI = field.nextI = i;
      field.cellJ = field.nextJ = j;
      field.siteX = field.nextX = site[0];
      field.siteZ = field.nextZ = site[1];
    }
  }
  // wall is the distance from the point to the bisector between its site and another, along the
  // line joining the sites; the smallest wins. Sites at x 0 and 40 and a point at x 15 give a
  // midpoint at 20 and a wall 5 away.
  field.wall = 1e9f;
  for (std::int32_t j = b - 1; j <= b + 1; ++j) {
    for (std::int32_t i = a - 1; i <= a + 1; ++i) {
      if (i == field.cellI && j == field.cellJ) continue;
      const std::array<float, 2> site = cellSite(i, j);
      const float dx = site[0] - field.siteX, dz = site[1] - field.siteZ;
      const float mx = (site[0] + field.siteX) / 2 - wx, mz = (site[1] + field.siteZ) / 2 - wz;
      const float border = (dx * mx + dz * mz) / std::max(0.001f, std::sqrt(dx * dx + dz * dz));
      if (border >= field.wall) continue;
      field.wall = border;
      field.nextI = i;
      field.nextJ = j;
      field.nextX = site[0];
      field.nextZ = site[1];
    }
  }
  return field;
}

// buildingIn refuses a building whose site comes within 34 of a neighbour's.
float nearestSiteGap(std::int32_t i, std::int32_t j) {
  const std::array<float, 2> site = cellSite(i, j);
  float nearest = 1e9f;
  for (std::int32_t dj = -1; dj <= 1; ++dj) {
    for (std::int32_t di = -1; di <= 1; ++di) {
      if (di == 0 && dj == 0) continue;
      const std::array<float, 2> other = cellSite(i + di, j + dj);
      nearest = std::min(nearest, (other[0] - site[0]) * (other[0] - site[0]) +
                                      (other[1] - site[1]) * (other[1] - site[1]));
    }
  }
  return std::sqrt(nearest);
}

// Half the length plus 5 with an annex, and half the width or the wing's reach, plus 1.5: length 6
// and width 4 with neither give sqrt(9 + 4) + 1.5, about 5.1.
float footprintRadius(const ValleyBuilding& building) {
  const float along = building.length / 2 + (building.annex != 0 ? 5.0f : 0.0f);
  const float across = building.wing != 0 ? building.wingReach : building.width / 2;
  return std::sqrt(along * along + across * across) + 1.5f;
}

ValleyBuilding buildingIn(std::int32_t i, std::int32_t j) {
  const std::uint32_t h = cellHash(i, j);
  ValleyBuilding building;
  const std::array<float, 2> site = cellSite(i, j);
  building.siteX = site[0];
  building.siteZ = site[1];
  building.yaw = std::numbers::pi_v<float> * unitRandom(h, kYaw);
  const float m = unitRandom(h, kBuilding);
  // Every cell keeps its site and yaw; kind stays 0, meaning no building, unless m falls low
  // enough and the neighbours are far enough.
  if (m >= 0.0453703701f || nearestSiteGap(i, j) < 34) return building;
  const float u = unitRandom(h, kSize);
  if (m < 0.00833333377f) {
    building.kind = 2;
    building.length = 7 + 1.5f * u;
    building.width = 4.6f + 0.4f * u;
    building.wallHeight = 4.0f;
    building.ridgeHeight = 6.2f;
  } else {
    building.length = 5 + 2 * u;
    building.width = 3.6f + 0.5f * u;
    building.wallHeight = 2.6f + 0.4f * u;
    building.ridgeHeight = building.wallHeight + 1.9f;
    if (unitRandom(h, kPlain) < 0.2f) {
      building.kind = 3;
    } else {
      building.kind = 1;
      building.annex = unitRandom(h, kAnnex) < 0.6f ? 1 : 0;
    }
  }
  // Half of the kind 1 and kind 2 buildings get a wing; kind 3 never does.
  if (building.kind != 3 && unitRandom(h, kWing) < 0.5f) {
    building.wing = 1;
    building.wingReach = 1.4f * building.width;
    building.wingWidth = 0.8f * building.width;
  }
  // A building whose footprint would cross its cell's edge is left out, though its sizes stand.
  const float reach = footprintRadius(building);
  const float lowX = float(i) * kCell, lowZ = float(j) * kCell;
  if (std::min({site[0] - lowX, lowX + kCell - site[0], site[1] - lowZ, lowZ + kCell - site[1]}) < reach) {
    building.kind = 0;
  }
  return building;
}

ValleyTree treeIn(std::int32_t i, std::int32_t j) {
  const std::uint32_t h = cellHash(i, j);
  ValleyTree tree;
  tree.radius = 2.6f + 1.6f * unitRandom(h, kTreeRadius);
  tree.height = tree.radius + 2.4f + 1.2f * unitRandom(h, kTreeHeight);
  // Clamping by the radius plus 1 keeps the crown inside the cell.
  const float margin = tree.radius + 1;
  const float lowX = float(i) * kCell, lowZ = float(j) * kCell;
  tree.x = std::clamp((float(i) + unitRandom(h, kTreeX)) * kCell, lowX + margin, lowX + kCell - margin);
  tree.z = std::clamp((float(j) + unitRandom(h, kTreeZ)) * kCell, lowZ + margin, lowZ + kCell - margin);
  // About one cell in eight holds a tree, and none within 1 of its cell's building footprint.
  if (unitRandom(h, kTree) >= 0.125f) return tree;
  const ValleyBuilding building = buildingIn(i, j);
  if (building.kind != 0 &&
      std::hypot(tree.x - building.siteX, tree.z - building.siteZ) < tree.radius + footprintRadius(building) + 1) {
    return tree;
  }
  tree.present = 1;
  return tree;
}

// The offset is 70 plus waves of 45 and 30, so x stays within -5 to 145.
double roadX(double z) { return 70 + 45 * std::sin(z / 900 + 0.6) + 30 * std::sin(z / 240); }

// The derivative of roadX in z.
double roadSlope(double z) { return 0.05 * std::cos(z / 900 + 0.6) + 0.125 * std::cos(z / 240); }

double roadDistance(double x, double z) { return distanceAcross(x, roadX(z), roadSlope(z)); }

double branchX(double z) {
  const double s = z - kBranchStart;
  // At z = kBranchStart every term but kBranchX vanishes; the branch then bends up to about 437
  // towards negative x and drifts a further 0.05 per unit.
  return kBranchX - 437.32098 * (1 - std::exp(-s / 250)) - 0.05 * s + 30 * std::sin(s / 400);
}

double branchSlope(double z) {
  const double s = z - kBranchStart;
  // The derivative of branchX in z.
  return -1.7492839 * std::exp(-s / 250) - 0.05 + 0.075 * std::cos(s / 400);
}

double branchDistance(double x, double z) {
  // t runs from 0 to 1 over z 500 to 502 and its smoothstep passes 0.5 at z 501, so before that
  // the branch counts as absent, 1e9 away.
  const double t = std::clamp((z - kBranchStart) / 2, 0.0, 1.0);
  if (t * t * (3 - 2 * t) <= 0.5) return 1e9;
  return distanceAcross(x, branchX(z), branchSlope(z));
}

ValleyLandmarks collectLandmarks() {
  constexpr std::size_t kKeptAtMost = 256;
  std::vector<ValleyLandmarks::Point> kept;
  kept.reserve(kKeptAtMost);
  // Cells j 0 to 64 and i -77 to 77 are walked until 256 markers are kept.
  for (std::int32_t j = 0; j <= 64 && kept.size() < kKeptAtMost; ++j) {
    for (std::int32_t i = -77; i <= 77 && kept.size() < kKeptAtMost; ++i) {
      const ValleyBuilding building = buildingIn(i, j);
      if (building.kind != 2) continue;
      const double clear = footprintRadius(building) + 3;
      if (!(roadDistance(building.siteX, building.siteZ) > clear &&
            branchDistance(building.siteX, building.siteZ) > clear)) {
        continue;
      }
      // The marker sits 0.55 inside the building's end along its yaw, 0.9 above its ridge.
      const float out = 0.5f * building.length - 0.55f;
      const ValleyLandmarks::Point marker = {building.siteX + std::cos(building.yaw) * out,
                                             building.siteZ + std::sin(building.yaw) * out,
                                             building.ridgeHeight + 0.9f};
      if (marker.z >= 30 && std::abs(marker.x) <= 1.2f * marker.z && std::hypot(marker.x, marker.z) <= 3500) {
        kept.push_back(marker);
      }
    }
  }
  // Nearest the origin first; the stable sort keeps the walk's order among equal distances, so the
  // choice repeats from run to run.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return std::hypot(a.x, a.z) < std::hypot(b.x, b.z);
  });
  ValleyLandmarks landmarks;
  // At most kMost markers survive, the nearest ones.
  landmarks.count = std::min(kept.size(), ValleyLandmarks::kMost);
  std::copy_n(kept.begin(), landmarks.count, landmarks.points.begin());
  return landmarks;
}

}  // namespace lum::valley
