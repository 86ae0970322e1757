#pragma once
// Every solid shape of the carnival stall in one list of vertices, made once on the processor: a unit box, a
// unit ball, the visitor's card, and four shapes turned on a lathe from fixed profiles (milk bottle, cup, plate,
// target disc). The profiles also give the points the pieces' physics hulls are made from, and the plate and
// the cup are broken once, in advance, into shards that fly when a piece is struck. The same list comes out on
// every run.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

// Position in metres in the shape's own frame, then the unit normal.
struct CarnyVertex {
  float x = 0;
  float y = 0;
  float z = 0;
  float nx = 0;
  float ny = 0;
  float nz = 0;
};
static_assert(sizeof(CarnyVertex) == 24);

// A plain triangle list inside the stall's vertices.
struct MeshRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

using CarnyPoint = std::array<float, 3>;

// A lathe profile's point: radius from the turning axis (+y), then height.
struct ProfilePoint {
  float radius = 0;
  float height = 0;
};

// A piece broken in advance: each shard's triangles, its centre in the whole piece's frame, and the points of its
// thin hull relative to that centre.
struct CarnyShards {
  std::vector<MeshRange> ranges;
  std::vector<CarnyPoint> centroids;
  std::vector<std::vector<CarnyPoint>> hulls;
};

struct CarnyMeshes {
  MeshRange box;
  MeshRange ball;
  MeshRange card;
  MeshRange bottle;
  MeshRange cup;
  MeshRange plate;
  MeshRange target;
  float cupHeight = 0;
  std::vector<CarnyPoint> bottleHull;
  std::vector<CarnyPoint> cupHull;
  std::vector<CarnyPoint> plateHull;
  std::vector<CarnyPoint> targetHull;
  CarnyShards cupShards;
  CarnyShards plateShards;
  std::vector<CarnyVertex> vertices;
};

inline constexpr float kCupScale = 1.38f;

std::span<const ProfilePoint> bottleProfile();
std::span<const ProfilePoint> cupProfile();
std::span<const ProfilePoint> plateProfile();
std::span<const ProfilePoint> targetProfile();

// Fills an empty mesh set.
void buildCarnyMeshes(CarnyMeshes& meshes);

// Appends the profile turned about +y in `segments` steps; a profile of one point appends nothing.
MeshRange lathe(std::vector<CarnyVertex>& vertices, std::span<const ProfilePoint> profile, int segments);

// Sixteen points round each ring of the profile, one point on the axis.
std::vector<CarnyPoint> latheHull(std::span<const ProfilePoint> profile);

// Breaks the triangles `source` into at most `count` shards and appends their triangles to `vertices`.
CarnyShards fracture(std::vector<CarnyVertex>& vertices, std::span<const CarnyVertex> source, int count,
                     std::uint32_t seed);

}  // namespace lum
