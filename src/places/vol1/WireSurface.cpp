#include "places/vol1/WireSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "win/HalfFloat.h"

namespace lum {
namespace {

constexpr float kColumnWidth = 288.0f / 255.0f;
constexpr float kRowDepth = 3;
constexpr double kEyeHeight = 31;
constexpr double kEyeAcross = 12;  // the eye stands 12 units left of the middle column…
constexpr double kEyeAhead = 12;   // …and 12 units in front of the ground's origin
constexpr int kHorizonBins = 512;
// The cell under the eye: x = −12 lies at column 116.875.
constexpr int kEyeCell = 116;
constexpr double kPi = 3.141592653589793;

float catmullRom(float p0, float p1, float p2, float p3, float s) {
  return 0.5f * (2 * p1 + (p2 - p0) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) * s * s +
                 (-p0 + 3 * p1 - 3 * p2 + p3) * s * s * s);
}

float catmullRomSlope(float p0, float p1, float p2, float p3, float s) {
  return 0.5f * ((p2 - p0) + 2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) * s + 3 * (-p0 + 3 * p1 - 3 * p2 + p3) * s * s);
}

int clampIndex(int index, int count) { return std::clamp(index, 0, count - 1); }

bool wholeGrid(std::span<const float> grid) {
  return grid.size() == static_cast<std::size_t>(kWireRows) * kWireColumns;
}

float at(std::span<const float> grid, int row, int column) {
  return grid[static_cast<std::size_t>(clampIndex(row, kWireRows)) * kWireColumns +
              static_cast<std::size_t>(clampIndex(column, kWireColumns))];
}

// The fraction `q / factor` moved onto the nearest piece of a coarser neighbour, so the two meet vertex for vertex.
float seamed(int q, std::uint32_t factor, std::uint32_t neighbour) {
  const float fraction = static_cast<float>(q) / static_cast<float>(factor);
  if (neighbour >= factor) return fraction;
  return std::round(fraction * static_cast<float>(neighbour)) / static_cast<float>(neighbour);
}


// A cell's horizon bins: the azimuths of its four corners seen from the eye.
std::pair<int, int> cellBins(double nearAcross, double farAcross, double nearAhead, double farAhead) {
  int low = kHorizonBins, high = -1;
  for (const double across : {nearAcross, farAcross}) {
    for (const double ahead : {nearAhead, farAhead}) {
      const int bin = static_cast<int>(std::floor((std::atan2(across, ahead) / kPi + 0.5) * kHorizonBins));
      low = std::min(low, std::clamp(bin, 0, kHorizonBins - 1));
      high = std::max(high, std::clamp(bin, 0, kHorizonBins - 1));
    }
  }
  return {low, high};
}

// One row of the surface at a fractional row: the heights interpolated along the rows at every node column, with
// their slopes along the rows. The bicubic is separable, so each point of the row then needs only the four
// columns around it: the builder does the rows' part once for a whole row of points.
struct RowAcross {
  std::array<float, kWireColumns> height;
  std::array<float, kWireColumns> slope;
};

void fillRow(std::span<const float> grid, float row, RowAcross& across) {
  const int i = static_cast<int>(std::floor(row));
  const float t = row - static_cast<float>(i);
  std::array<const float*, 4> rows{};
  for (int n = 0; n < 4; ++n) {
    rows[n] = grid.data() + static_cast<std::size_t>(clampIndex(i - 1 + n, kWireRows)) * kWireColumns;
  }
  for (int k = 0; k < kWireColumns; ++k) {
    across.height[k] = catmullRom(rows[0][k], rows[1][k], rows[2][k], rows[3][k], t);
    across.slope[k] = catmullRomSlope(rows[0][k], rows[1][k], rows[2][k], rows[3][k], t);
  }
}

WireSample sampleRow(const RowAcross& across, float column) {
  const int k = static_cast<int>(std::floor(column));
  const float s = column - static_cast<float>(k);
  const int a = clampIndex(k - 1, kWireColumns), b = clampIndex(k, kWireColumns);
  const int c = clampIndex(k + 1, kWireColumns), d = clampIndex(k + 2, kWireColumns);
  const auto& h = across.height;
  const auto& u = across.slope;
  return {catmullRom(h[a], h[b], h[c], h[d], s), catmullRomSlope(h[a], h[b], h[c], h[d], s),
          catmullRom(u[a], u[b], u[c], u[d], s)};
}

WireVertex vertexFrom(const WireSample& sample, float row, float column) {
  // The ground runs towards −z as the rows age, so a height rising with the rows faces the eye (+z).
  const float nx = -sample.alongColumns / kColumnWidth, nz = sample.alongRows / kRowDepth;
  const float length = std::sqrt(nx * nx + 1 + nz * nz);
  return {{wireX(column), sample.height - wireDrop(row), wireZ(row)},
          {nx / length, 1 / length, nz / length},
          sample.height,
          row,
          column / 255.0f,
          {1, 1, 1}};
}

}  // namespace

WireVertex wireVertexAt(std::span<const float> grid, float row, float column) {
  return vertexFrom(sampleWire(grid, row, column), row, column);
}

std::uint32_t bandFactor(int band) {
  const float v = 1.0f - std::min(1.0f, static_cast<float>(3 * band + 2) / 140.0f);
  const float smooth = v * v * (3.0f - 2.0f * v);
  return static_cast<std::uint32_t>(std::clamp(std::ceil(5.0f * smooth), 2.0f, 5.0f));
}

std::array<WireBand, kWireBands> wireBandTable(bool processor) {
  std::array<WireBand, kWireBands> table{};
  std::uint32_t first = 0;
  for (int band = 0; band < kWireBands; ++band) {
    const std::uint32_t factor = processor ? (bandFactor(band) + 2) / 3 : bandFactor(band);
    table[band] = {first, factor};
    first += 6 * kWireCells * factor * factor;
  }
  return table;
}

std::uint32_t wireSurfaceVertices(const std::array<WireBand, kWireBands>& table) {
  const WireBand& last = table.back();
  return last.firstVertex + 6 * kWireCells * last.factor * last.factor;
}

float wireX(float column) { return kColumnWidth * column - 144.0f; }
float wireZ(float row) { return -(kRowDepth * row + 2); }
float wireDrop(float row) {
  const float distance = kRowDepth * row + 2;
  return distance * distance / 560.0f;
}

WireSample sampleWire(std::span<const float> grid, float row, float column) {
  const int i = static_cast<int>(std::floor(row)), k = static_cast<int>(std::floor(column));
  const float t = row - static_cast<float>(i), s = column - static_cast<float>(k);
  std::array<float, 4> across{}, slope{};
  for (int n = 0; n < 4; ++n) {
    const int r = i - 1 + n;
    const float p0 = at(grid, r, k - 1), p1 = at(grid, r, k), p2 = at(grid, r, k + 1), p3 = at(grid, r, k + 2);
    across[n] = catmullRom(p0, p1, p2, p3, s);
    slope[n] = catmullRomSlope(p0, p1, p2, p3, s);
  }
  return {catmullRom(across[0], across[1], across[2], across[3], t),
          catmullRom(slope[0], slope[1], slope[2], slope[3], t),
          catmullRomSlope(across[0], across[1], across[2], across[3], t)};
}

void buildSurfaceMesh(std::span<const float> grid, std::vector<WireVertex>& vertices) {
  vertices.clear();
  if (!wholeGrid(grid)) return;
  vertices.resize(kWireSurfaceVertices);
  // The band's rows of points, each shared by the quads on both sides of it: the near edge of every sub-row,
  // then the far edge of the last, which meets the next band's coarser cuts.
  thread_local std::vector<std::vector<WireVertex>> edges(6);
  thread_local RowAcross across;
  std::size_t written = 0;
  for (int band = 0; band < kWireBands; ++band) {
    const std::uint32_t factor = bandFactor(band);
    const std::uint32_t previous = band > 0 ? bandFactor(band - 1) : factor;
    const std::uint32_t next = band + 1 < kWireBands ? bandFactor(band + 1) : factor;
    const int pieces = static_cast<int>(factor);
    for (int r = 0; r <= pieces; ++r) {
      const float row = static_cast<float>(band) + static_cast<float>(r) / static_cast<float>(factor);
      const std::uint32_t neighbour = r == 0 ? previous : (r == pieces ? next : factor);
      std::vector<WireVertex>& edge = edges[static_cast<std::size_t>(r)];
      edge.resize(static_cast<std::size_t>(kWireCells * pieces + 1));
      fillRow(grid, row, across);
      const auto point = [&](float column) { return vertexFrom(sampleRow(across, column), row, column); };
      for (int cell = 0; cell < kWireCells; ++cell) {
        for (int q = 0; q < pieces; ++q) {
          edge[static_cast<std::size_t>(cell * pieces + q)] =
              point(static_cast<float>(cell) + seamed(q, factor, neighbour));
        }
      }
      edge.back() = point(static_cast<float>(kWireCells));
    }
    for (int cell = 0; cell < kWireCells; ++cell) {
      for (int r = 0; r < pieces; ++r) {
        const std::vector<WireVertex>& near = edges[static_cast<std::size_t>(r)];
        const std::vector<WireVertex>& far = edges[static_cast<std::size_t>(r + 1)];
        for (int q = 0; q < pieces; ++q) {
          const auto left = static_cast<std::size_t>(cell * pieces + q);
          for (const WireVertex* corner : {&near[left], &near[left + 1], &far[left], &far[left], &near[left + 1],
                                           &far[left + 1]}) {
            vertices[written++] = *corner;
          }
        }
      }
    }
  }
}

void cullBehindRidges(std::span<const float> grid, std::vector<std::uint8_t>& visibility) {
  visibility.assign(kWirePatches, 1);
  if (!wholeGrid(grid)) return;
  std::array<double, kHorizonBins> horizon;
  horizon.fill(-std::numeric_limits<double>::infinity());
  for (int band = 0; band < kWireBands; ++band) {
    const double nearZ = kRowDepth * band + 2, farZ = nearZ + kRowDepth;
    const double nearAhead = nearZ + kEyeAhead, farAhead = farZ + kEyeAhead;
    for (int step = 0; step < kWireCells; ++step) {
      // Outward from the eye's column, so that along every line of sight a cell comes before those behind it
      // (left to right, a far-left cell would cover the nearer cells beside the eye it lies behind).
      const int cell = step <= kEyeCell ? kEyeCell - step : step;
      float highest = -std::numeric_limits<float>::infinity(), lowest = std::numeric_limits<float>::infinity();
      for (int r = band - 1; r <= band + 2; ++r) {
        for (int c = cell - 1; c <= cell + 2; ++c) {
          highest = std::max(highest, at(grid, r, c));
          lowest = std::min(lowest, at(grid, r, c));
        }
      }
      const double margin = (static_cast<double>(highest) - lowest) / 8;
      const double left = wireX(static_cast<float>(cell)) + kEyeAcross;
      const double right = wireX(static_cast<float>(cell + 1)) + kEyeAcross;
      const auto [first, last] = cellBins(left, right, nearAhead, farAhead);
      const double nearestAcross = left <= 0 && right >= 0 ? 0 : std::min(std::abs(left), std::abs(right));
      const double farthestAcross = std::max(std::abs(left), std::abs(right));
      // The steepest the cell can rise: a top above the eye is steepest where it is nearest, a top below the eye
      // where it is farthest (measured near, a low top would read as the cell's lowest elevation).
      const double rise = highest + margin - nearZ * nearZ / 560 - kEyeHeight;
      const double top = rise >= 0 ? rise / std::hypot(nearestAcross, nearAhead)
                                   : rise / std::hypot(farthestAcross, farAhead);
      const bool seen = std::any_of(horizon.begin() + first, horizon.begin() + last + 1,
                                    [top](double level) { return level < top; });
      if (!seen) visibility[static_cast<std::size_t>(band * kWireCells + cell)] = 0;
      // The shallowest the cell can lie, by the same reasoning: a bottom below the eye is shallowest where it is
      // nearest; measured far, it would read higher than the cell stands and hide the ground beside it.
      const double sink = lowest - margin - farZ * farZ / 560 - kEyeHeight;
      const double bottom = (sink >= 0 ? sink / std::hypot(farthestAcross, farAhead)
                                       : sink / std::hypot(nearestAcross, nearAhead)) - 0.004;
      for (int bin = first; bin <= last; ++bin) horizon[bin] = std::max(horizon[bin], bottom);
    }
  }
}

std::uint32_t fillPatchFactors(std::span<const std::uint8_t> visibility, std::vector<PatchFactors>& factors) {
  if (factors.size() != static_cast<std::size_t>(kWirePatches)) factors.assign(kWirePatches, PatchFactors{});
  std::uint32_t hidden = 0;
  for (int band = 0; band < kWireBands; ++band) {
    const std::uint16_t near = toHalf(static_cast<float>(bandFactor(band)));
    const std::uint16_t far = toHalf(static_cast<float>(bandFactor(band + 1)));
    for (int cell = 0; cell < kWireCells; ++cell) {
      const auto patch = static_cast<std::size_t>(band * kWireCells + cell);
      if (patch < visibility.size() && visibility[patch] == 0) {
        factors[patch] = PatchFactors{};
        ++hidden;
      } else {
        factors[patch] = {near, near, near, far, near, near};
      }
    }
  }
  return hidden;
}

}  // namespace lum
