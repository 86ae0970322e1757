#pragma once
// The orchard's stateless draws and its grid of tree cells. Every random choice of the orchard's weather, trees,
// apples and leaves hashes the world's seed and a counter, so the same seed and the same music give the same
// orchard. A cell (column 0..31, row -12..11) holds one planted tree whose place, size, kind, turn and gains come
// from hashes of the cell alone.
#include <algorithm>
#include <cstdint>

#include "places/common/JourneyHash.h"

namespace lum::orchard {

constexpr int kColumns = 32;
constexpr int kRows = 24;
constexpr int kFirstRow = -12;

inline std::uint32_t lowbias32(std::uint32_t x) { return journeyHash(x); }

// The hash's top 24 bits as a number in [0, 1).
inline double unitValue(std::uint32_t x) { return static_cast<double>(lowbias32(x) >> 8) / 16777216.0; }

inline std::uint32_t cellHash(int column, int row, std::uint32_t salt) {
  const std::uint32_t inner = lowbias32(static_cast<std::uint32_t>(row + 4096) * 0x85EBCA77u + salt);
  return lowbias32(inner ^ (static_cast<std::uint32_t>(column + 4096) * 0x9E3779B1u));
}

inline float cellUnit(int column, int row, std::uint32_t salt) {
  return static_cast<float>(cellHash(column, row, salt) >> 8) / 16777216.0f;
}

// The planted tree of one cell.
struct TreeCell {
  float x = 0, z = 0;
  float scale = 1;
  int kind = 0;
  float yaw = 0;
  float leanGain = 1;
  float crossGain = 1;
  int band = 0;  // the band sway that rocks it: the rows nearest the eye's line take the lowest bands
};

inline int bandOfRow(int row) { return std::min(row >= 0 ? 2 * row + 1 : -2 * row - 2, 7); }

inline TreeCell treeCell(int column, int row) {
  TreeCell cell;
  cell.x = 5.0f * (static_cast<float>(column) + 0.5f) + 0.2f * (cellUnit(column, row, 1) - 0.5f);
  cell.z = 6.5f * (static_cast<float>(row) + 0.5f) + 0.4f * (cellUnit(column, row, 2) - 0.5f);
  cell.scale = 0.86f + 0.22f * cellUnit(column, row, 3);
  cell.kind = static_cast<int>(cellHash(column, row, 4) % 6u);
  cell.yaw = 6.2831855f * cellUnit(column, row, 8);
  cell.leanGain = 0.7f + 0.6f * cellUnit(column, row, 5);
  cell.crossGain = 0.55f + 0.45f * cellUnit(column, row, 6);
  cell.band = bandOfRow(row);
  return cell;
}

inline bool insideGrid(int column, int row) {
  return column >= 0 && column < kColumns && row >= kFirstRow && row < kFirstRow + kRows;
}

}  // namespace lum::orchard
