// Rurav Udedivore's landscape on the processor: how finely each band is cut, the CPU-built surface's first
// vertex, seams and normals, the tessellator's patch records, and the patches hidden behind ridges checked
// against what the eye sees when every line of sight is walked.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "places/vol1/WireSurface.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

// flat() is this many zero heights.
constexpr std::size_t kCells = static_cast<std::size_t>(kWireRows) * kWireColumns;

std::vector<float> flat() { return std::vector<float>(kCells, 0.0f); }

TEST(WireSurface, BandsAreCutMoreFinelyNearTheEye) {
  struct Case {
    int first, last;
    std::uint32_t factor;
  };
  // Bands 0–12 are cut five to a side, 13–19 four, 20–25 three and the rest two.
  for (const Case& c : {Case{0, 12, 5}, Case{13, 19, 4}, Case{20, 25, 3}, Case{26, 66, 2}, Case{67, 67, 2}}) {
    for (int band = c.first; band <= c.last; ++band) EXPECT_EQ(bandFactor(band), c.factor) << band;
  }
  const auto table = wireBandTable();
  // Each band holds 1530·factor² vertices: six per small square, factor² squares per cell, over
  // 255 cells. So band 1 starts after band 0's 1530·25, and the last band ends at the total vertex
  // count.
  EXPECT_EQ(table[0].firstVertex, 0u);
  EXPECT_EQ(table[1].firstVertex, 1530u * 25);
  EXPECT_EQ(table[66].firstVertex + 1530 * table[66].factor * table[66].factor, kWireSurfaceVertices);
}

TEST(WireSurface, TheCpuBuiltSurfaceStartsAtTheNearLeftCornerOnCurvedGround) {
  std::vector<WireVertex> vertices;
  buildSurfaceMesh(flat(), vertices);
  ASSERT_EQ(vertices.size(), kWireSurfaceVertices);
  const WireVertex& first = vertices.front();
  // On flat ground only the layout shows: x starts at −144, z at −2, and y drops by (3·row +
  // 2)²/560, which is 4/560 at row 0.
  EXPECT_FLOAT_EQ(first.position[0], -144.0f);
  EXPECT_FLOAT_EQ(first.position[1], -4.0f / 560);
  EXPECT_FLOAT_EQ(first.position[2], -2.0f);
  EXPECT_EQ(first.row, 0.0f);
  EXPECT_EQ(first.column, 0.0f);
  // Every 997th vertex is checked for the drop on the curve, and for a normal that stays exactly
  // vertical: the curve does not tilt it.
  for (std::size_t i = 0; i < vertices.size(); i += 997) {
    const WireVertex& v = vertices[i];
    ASSERT_NEAR(v.position[1], -std::pow(3 * v.row + 2, 2.0f) / 560, 1e-3) << i;
    ASSERT_EQ(v.normal[1], 1.0f) << i;
  }
  // A grid of the wrong size also empties vertices of the mesh built just before.
  buildSurfaceMesh(std::vector<float>(10, 0.0f), vertices);
  EXPECT_TRUE(vertices.empty()) << "a grid of another size builds nothing";
}

TEST(WireSurface, ABandMeetsItsCoarserNeighbourVertexForVertex) {
  std::vector<float> grid(kCells);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> height(0, 60);
  for (float& h : grid) h = height(random);
  std::vector<WireVertex> vertices;
  buildSurfaceMesh(grid, vertices);
  const auto table = wireBandTable();
  // Cell 40 of band 12 (cut in five) against cell 40 of band 13 (cut in four): the edge at row 13.
  const auto edgePoints = [&](int band, float row) {
    std::vector<float> columns;
    const std::uint32_t factor = table[band].factor;
    // Cell 40's vertices begin 6·factor² per cell into its band. Those on row 13 are kept as
    // offsets within the cell, since column is stored as a share of 255.
    const std::size_t first = table[band].firstVertex + 6 * 40 * factor * factor;
    for (std::size_t i = first; i < first + 6 * factor * factor; ++i) {
      if (vertices[i].row == row) columns.push_back(vertices[i].column * 255 - 40);
    }
    // Neighbouring triangles share edge points, so sorting and unique leave each point once.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
  };
  // Both bands meet row 13 at the same five quarter points. So band 12, cut in five, steps its far
  // edge down to its neighbour's four, and no crack opens.
  const std::vector<float> quarters = {0, 0.25f, 0.5f, 0.75f, 1};
  const std::vector<float> below = edgePoints(12, 13.0f), above = edgePoints(13, 13.0f);
  ASSERT_EQ(below.size(), quarters.size());
  ASSERT_EQ(above.size(), quarters.size());
  for (std::size_t i = 0; i < quarters.size(); ++i) {
    EXPECT_NEAR(below[i], quarters[i], 1e-4);
    EXPECT_NEAR(above[i], quarters[i], 1e-4);
  }
}

TEST(WireSurface, SlopesFaceTheWayTheGroundRises) {
  struct Case {
    const char* slope;
    float perColumn, perRow;
    float nx, nz;  // signs the normal must take
  };
  for (const Case& c : {Case{"rising to the right", 1, 0, -1, 0}, Case{"rising into the distance", 0, 1, 0, 1},
                        Case{"falling into the distance", 0, -1, 0, -1}}) {
    std::vector<float> grid(kCells);
    for (int r = 0; r < kWireRows; ++r) {
      for (int k = 0; k < kWireColumns; ++k) {
        // Builds a plane over a level of 100 that rises one unit per column or per row, or falls
        // one unit per row.
        grid[static_cast<std::size_t>(r * kWireColumns + k)] = 100 + c.perColumn * k + c.perRow * r;
      }
    }
    // The vertex is sampled between grid points, between rows 20 and 21 and columns 100 and 101.
    const WireVertex v = wireVertexAt(grid, 20.5f, 100.25f);
    const auto sign = [](float value) { return static_cast<float>((value > 0) - (value < 0)); };
    // The normal leans away from the rise. Ground climbing to the right gives a negative x; ground
    // climbing with the row, toward more negative z, gives a positive z.
    EXPECT_EQ(sign(v.normal[0]), c.nx) << c.slope;
    EXPECT_EQ(sign(v.normal[2]), c.nz) << c.slope;
  }
}

TEST(WirePatches, RecordsCarryTheBandsCutsAndHiddenPatchesNone) {
  // Only patch 3 is hidden. The call returns 1 here and 0 for an empty visibility, and patch 3's
  // record is all zeros.
  std::vector<std::uint8_t> visibility(kWirePatches, 1);
  visibility[3] = 0;
  std::vector<PatchFactors> factors;
  EXPECT_EQ(fillPatchFactors(visibility, factors), 1u);
  ASSERT_EQ(factors.size(), static_cast<std::size_t>(kWirePatches));
  const std::uint16_t five = toHalf(5), four = toHalf(4), two = toHalf(2);
  EXPECT_EQ(factors[3], PatchFactors{});
  // Bands 0–11 lie among bands cut in five, so all six factors are 5. Patch 9 of band 12 has a 4
  // in its fourth factor, where it meets band 13, and the last band's patches are all 2.
  for (int patch = 0; patch < 12 * kWireCells; ++patch) {
    if (patch == 3) continue;
    ASSERT_EQ(factors[patch], (PatchFactors{five, five, five, five, five, five})) << patch;
  }
  EXPECT_EQ(factors[12 * kWireCells + 9], (PatchFactors{five, five, five, four, five, five}));
  EXPECT_EQ(factors[66 * kWireCells + 254], (PatchFactors{two, two, two, two, two, two}));
  EXPECT_EQ(fillPatchFactors({}, factors), 0u) << "no visibility: every patch drawn";
}

// Whether the eye at (−12, 31, 12) sees the ground's point at (row, column): no ground in front of it along the
// line of sight, walked half a unit at a time, rises above that line.
bool eyeSees(const std::vector<float>& grid, float row, float column) {
  // Both the point and each sample subtract wireDrop, so the line of sight runs over the same
  // curved ground the surface draws.
  const double eye[3] = {-12, 31, 12};
  const double point[3] = {wireX(column), sampleWire(grid, row, column).height - wireDrop(row), wireZ(row)};
  const double length = std::hypot(point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]);
  // Steps are about half a unit. The first and last are skipped: one is the eye and the other the
  // point on the ground itself.
  const int steps = static_cast<int>(length / 0.5);
  for (int i = 1; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double x = eye[0] + t * (point[0] - eye[0]), y = eye[1] + t * (point[1] - eye[1]);
    const double z = eye[2] + t * (point[2] - eye[2]);
    // Inverts the layout, z = −2 − 3·row and x = −144 + 288·column/255, to find the cell under
    // each sample. Samples off the grid are skipped.
    const double u = (-z - 2) / 3, c = (x + 144) * 255 / 288;
    if (u < 0 || u > 67 || c < 0 || c > 255) continue;
    const auto row = static_cast<float>(u);
    const double ground = sampleWire(grid, row, static_cast<float>(c)).height - wireDrop(row);
    // The 1e-3 margin keeps a line grazing the ground it ends on from counting as blocked.
    if (ground > y + 1e-3) return false;
  }
  return true;
}

// Smooth hills: a few broad bumps of random place, width and height.
std::vector<float> hills(std::uint32_t seed, int count, float tallest) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<float> grid(kCells, 0.0f);
  for (int n = 0; n < count; ++n) {
    // Each bump gets a random row, column, width from 2 to 12 and height up to tallest. The row
    // distance is weighed nine times, a row counting as three columns.
    const float row = 67 * unit(random), column = 255 * unit(random);
    const float width = 2 + 10 * unit(random), height = tallest * unit(random);
    for (int r = 0; r < kWireRows; ++r) {
      for (int k = 0; k < kWireColumns; ++k) {
        const float d2 = ((r - row) * (r - row) * 9 + (k - column) * (k - column)) / (width * width);
        grid[static_cast<std::size_t>(r * kWireColumns + k)] += height * std::exp(-d2);
      }
    }
  }
  return grid;
}

TEST(WireCulling, NoPatchTheEyeSeesIsHidden) {
  struct Case {
    const char* ground;
    std::vector<float> grid;
  };
  const Case cases[] = {{"flat", flat()}, {"low hills", hills(1, 30, 20)}, {"high hills", hills(2, 25, 120)},
                        {"many hills", hills(3, 80, 60)}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> visibility;
    cullBehindRidges(c.grid, visibility);
    ASSERT_EQ(visibility.size(), static_cast<std::size_t>(kWirePatches));
    int hidden = 0, wronglyHidden = 0;
    std::mt19937 random(11);
    // Every hidden patch is counted. About one in four, picked by a generator seeded with 11 so
    // that runs agree, is walked at its corners and middle; any of those points the eye sees makes
    // the patch wrongly hidden.
    for (int patch = 0; patch < kWirePatches; ++patch) {
      if (visibility[patch]) continue;
      ++hidden;
      if (random() % 4 != 0) continue;  // a sample of the hidden patches keeps the walk short
      const float band = static_cast<float>(patch / kWireCells), cell = static_cast<float>(patch % kWireCells);
      for (const auto& [du, dc] : {std::pair{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}}) {
        if (eyeSees(c.grid, band + du, cell + dc)) {
          ++wronglyHidden;
          break;
        }
      }
    }
    EXPECT_EQ(wronglyHidden, 0) << c.ground << ": " << hidden << " hidden";
    EXPECT_GT(hidden, 0) << c.ground << ": the ground curves away, so the far bands are hidden";
  }
}

TEST(WireCulling, ARidgeHidesWhatLiesBelowItsCrestOnlyWithinItsReach) {
  std::vector<float> grid = flat();
  // A wall 200 high over rows 2–6 and columns 100–140, close to the eye.
  for (int r = 2; r <= 6; ++r) {
    for (int k = 100; k <= 140; ++k) grid[static_cast<std::size_t>(r * kWireColumns + k)] = 200;
  }
  std::vector<std::uint8_t> visibility;
  cullBehindRidges(grid, visibility);
  const auto visible = [&](int band, int cell) {
    return visibility[static_cast<std::size_t>(band * kWireCells + cell)];
  };
  // Bands 20 and 30 behind the wall's columns must be hidden. Band 1 before it, and cells 20 and
  // 230 well to its sides, must stay visible.
  EXPECT_EQ(visible(20, 120), 0) << "behind the ridge";
  EXPECT_EQ(visible(30, 118), 0);
  EXPECT_EQ(visible(1, 120), 1) << "in front of it";
  EXPECT_EQ(visible(20, 20), 1) << "far to its side";
  EXPECT_EQ(visible(20, 230), 1);
  // The same patch on flat ground is visible, so the hiding at band 20, cell 120 comes from the
  // wall, not from the curve.
  std::vector<std::uint8_t> flatVisibility;
  cullBehindRidges(flat(), flatVisibility);
  EXPECT_EQ(flatVisibility[static_cast<std::size_t>(20 * kWireCells + 120)], 1) << "seen without the ridge";
}

}  // namespace
}  // namespace lum
