#pragma once
// Rurav Udedivore's landscape as the processor shapes it: the 68 × 256 grid of smeared heights (row 0 the
// newest, column 0 at 40 Hz) laid on a ball-curved ground in front of the eye at (−12, 31, 12), sampled by
// Catmull-Rom between the nodes; the bands of rows cut into fewer pieces the farther they lie; the CPU-built
// surface of a million vertices; and, for the tessellated surface, which patches the front ridges hide and how
// finely the others are cut.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

inline constexpr int kWireRows = 68;
inline constexpr int kWireColumns = 256;
inline constexpr int kWireBands = kWireRows - 1;
inline constexpr int kWireCells = kWireColumns - 1;
inline constexpr int kWirePatches = kWireBands * kWireCells;  // 17,085
inline constexpr std::uint32_t kWireSurfaceVertices = 1002150;

struct WireVertex {
  std::array<float, 3> position;
  std::array<float, 3> normal;
  float height;  // without the ground's curvature
  float row;     // u
  float column;  // c / 255
  std::array<float, 3> ones;
};
static_assert(sizeof(WireVertex) == 48);

struct WireBand {
  std::uint32_t firstVertex;
  std::uint32_t factor;
};

// Four edge factors, then two inside factors, as half floats: what the tessellator reads for one patch.
using PatchFactors = std::array<std::uint16_t, 6>;

// A height H(u, c) of the grid with its derivatives along the columns and the rows.
struct WireSample {
  float height;
  float alongColumns;
  float alongRows;
};

// The pieces a cell of band `band` is cut into along each side: 5 near the eye, down to 2 far off.
std::uint32_t bandFactor(int band);
// The band table the graphics chip builds the surface from. A device that draws with the processor cuts each band
// a third as finely, rounded up (two pieces a cell near the eye, one from the middle distance on): a fifth of the
// vertices.
std::array<WireBand, kWireBands> wireBandTable(bool processor = false);
// The vertices a band table draws.
std::uint32_t wireSurfaceVertices(const std::array<WireBand, kWireBands>& table);

float wireX(float column);
float wireZ(float row);
// The drop of the ground at row `row`: the land curves away like a ball's surface.
float wireDrop(float row);
WireSample sampleWire(std::span<const float> grid, float row, float column);
// The surface's vertex at (row, column): the height on the curved ground, the normal, the coordinates.
WireVertex wireVertexAt(std::span<const float> grid, float row, float column);

// Refills `vertices` (its capacity kept) with the triangles of the whole surface; empty when the grid is not
// 68 × 256 heights.
void buildSurfaceMesh(std::span<const float> grid, std::vector<WireVertex>& vertices);

// One byte a patch, 1 when some of it may be seen from the eye over the ridges in front of it, 0 when it is
// surely hidden; all visible when the grid is not 68 × 256 heights.
void cullBehindRidges(std::span<const float> grid, std::vector<std::uint8_t>& visibility);
// The patches' records from their visibility; answers how many are hidden (their records all zero).
std::uint32_t fillPatchFactors(std::span<const std::uint8_t> visibility, std::vector<PatchFactors>& factors);

}  // namespace lum
