#pragma once
// The shards a struck Catch faller breaks into: every sampled point inside one fixed cut-gem shape gets the part
// of the shape nearer to it than to any other point (its cell, bounded by the gem's faces and by the planes
// halfway between the points), drawn as a convex body given by its planes. Also which screen tiles each shard
// may cover, so that the fragment function tests only the shards listed for its tile. The geometry is worked in
// double precision, the tiles in single.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lum {

using CellPoint = std::array<double, 3>;

// A plane n·x <= d that bounds a cell, and its polygon, counter-clockwise seen from where the normal points.
struct CellFace {
  std::array<double, 3> normal{};
  double d = 0;
  std::vector<CellPoint> polygon;
};

// The template cell: the table, the crown's two rings of facets, the girdle and the pavilion's two rings.
struct GemCut {
  static constexpr std::size_t kPlanes = 41;

  std::array<std::array<double, 4>, kPlanes> planes{};  // normal x, y, z and offset d
  std::vector<CellPoint> vertices;
  std::vector<CellFace> faces;
};

// One written cell, as the shard holds it.
struct ShardCell {
  static constexpr int kMostFaces = 40;

  float centre[3] = {0, 0, 0};       // mean of the cell's distinct corners
  float radius = 0;                  // farthest corner from the centre
  std::int32_t faceCount = 0;        // 4 to 40
  float planes[kMostFaces][4] = {};  // normal x, y, z and the offset seen from the centre
};

// A shard as the catch pass reads it (112 bytes): the bounding sphere first, then how it turns and refracts.
struct CatchShardRecord {
  float centre[3] = {0, 0, 0};
  float size = 0;                // bounding radius
  float orientation[3][4] = {};  // rows, each padded with 0
  float refraction = 0;
  float dispersion = 0;
  float planeCount = 0;
  float pad76 = 0;
  float absorption[3] = {0, 0, 0};
  float pad92 = 0;
  float unwritten[4] = {0, 0, 0, 0};
};
static_assert(sizeof(CatchShardRecord) == 112);

// 20 rows of 32 columns of screen tiles, row 0 at the top, each three words: bit i set when shard i may cover it.
struct ShardTileMasks {
  static constexpr int kColumns = 32;
  static constexpr int kRows = 20;
  static constexpr int kMostShards = 96;

  std::uint32_t words[kRows * kColumns * 3] = {};

  bool marks(int row, int column, int shard) const {
    return (words[(row * kColumns + column) * 3 + shard / 32] >> (shard % 32) & 1u) != 0;
  }
};
static_assert(sizeof(ShardTileMasks) == 7680);

// The template, built on the first call from any thread.
const GemCut& gemCut();
GemCut buildGemCut();

// Inside the template or on its boundary.
bool insideGem(float x, float y, float z);

// The first min(n, 41) of the template's planes as (normal, d), the table first.
void gemPlanes(float (*out)[4], std::size_t n);

// The cell of each point in turn, written while there is room; cells that come out too small or with a face
// count outside 4 to 40 are passed over. The number written.
using GemPoint = std::array<float, 3>;
std::size_t cutShardCells(const GemPoint* points, std::size_t count, ShardCell* cells, std::size_t capacity);

// The tiles each of the first 96 shards may cover, seen by the Catch's camera in a picture of `aspect`.
void shardTileMasks(const CatchShardRecord* shards, std::size_t count, float aspect, ShardTileMasks& masks);

// Keeps each point unless it lies within 1e-7 of one already kept, in order.
void dropNearDuplicates(std::vector<CellPoint>& points);

// Sorts a convex polygon's corners round its centre, counter-clockwise seen from where `normal` points.
void orderAroundNormal(std::vector<CellPoint>& polygon, const std::array<double, 3>& normal);

}  // namespace lum
