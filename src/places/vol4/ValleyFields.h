#pragma once
// The valley's land by rule, with no stored map: walled meadows round seeded sites on a grid of 55-unit cells,
// the building and the lone tree a cell may hold, the road winding away and its branch, and the large
// buildings' marker points. Pure functions of their arguments over a fixed integer hash, so the land is the
// same in every run and in both valley places; the land-map shader draws it from the same rules.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

struct FieldCell {
  std::int32_t cellI = 0, cellJ = 0;  // the meadow's cell
  float siteX = 0, siteZ = 0;
  std::int32_t nextI = 0, nextJ = 0;  // the meadow across the nearest wall
  float nextX = 0, nextZ = 0;
  float wall = 0;  // distance to the nearest wall, in the warped plane
};

struct ValleyBuilding {
  std::int32_t kind = 0;  // 0 none, 1 small, 2 large, 3 plain small
  float siteX = 0, siteZ = 0;
  float yaw = 0;  // 0 to pi
  float length = 0, width = 0, wallHeight = 0, ridgeHeight = 0;
  std::int32_t annex = 0;  // a part 5 units longer at one end
  std::int32_t wing = 0;  // a side part
  float wingReach = 0, wingWidth = 0;
};

struct ValleyTree {
  std::int32_t present = 0;
  float x = 0, z = 0, radius = 0, height = 0;
};

struct ValleyLandmarks {
  static constexpr std::size_t kMost = 16;
  struct Point {
    float x = 0, z = 0, height = 0;
  };
  std::array<Point, kMost> points{};
  std::size_t count = 0;
};

namespace valley {

inline constexpr float kCell = 55;

std::uint32_t cellHash(std::int32_t i, std::int32_t j);
// A number in [0, 1) from a cell's hash and the salt of one choice.
float unitRandom(std::uint32_t h, std::uint32_t salt);
std::array<float, 2> cellSite(std::int32_t i, std::int32_t j);
bool isPasture(std::int32_t i, std::int32_t j);
FieldCell fieldCell(float x, float z);
float nearestSiteGap(std::int32_t i, std::int32_t j);
ValleyBuilding buildingIn(std::int32_t i, std::int32_t j);
// How far round its site a building reaches, with a margin.
float footprintRadius(const ValleyBuilding& building);
ValleyTree treeIn(std::int32_t i, std::int32_t j);

double roadX(double z);
double roadSlope(double z);
double roadDistance(double x, double z);
double branchX(double z);
double branchSlope(double z);
// 1e9 where the branch plays no part (at z = 501 or below).
double branchDistance(double x, double z);

ValleyLandmarks collectLandmarks();

}  // namespace valley
}  // namespace lum
