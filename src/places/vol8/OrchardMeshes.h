#pragma once
// The small shapes the orchard draws many times over, built once on the processor: the apple (a dimpled surface
// of revolution with a three-sided stalk), the unit sphere every animal's blob is stretched from, and the index
// lists of the leaf cards, whose corners the vertex functions make from the index alone.
#include <array>
#include <cstdint>
#include <vector>

#include "places/vol8/OrchardVector.h"

namespace lum {

struct OrchardMesh {
  std::vector<orchard::Point> positions;  // w: 0 the body, 1 the stalk
  std::vector<orchard::Point> normals;
  std::vector<std::uint32_t> indices;  // a triangle list
};

// Rings from the calyx to the stalk and columns round an apple.
struct OrchardAppleCut {
  std::uint32_t rings = 10;
  std::uint32_t columns = 14;
};

OrchardMesh appleMesh(OrchardAppleCut cut = {});
OrchardMesh sphereMesh(std::uint32_t segments, std::uint32_t rows);

// Six corners in three pairs along the leaf; the reduced card leaves out the middle pair.
constexpr std::array<std::uint32_t, 12> kLeafCard = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
constexpr std::array<std::uint32_t, 6> kLeafCardReduced = {0, 1, 2, 1, 5, 2};
// The vertices a grass blade's strip of corners from its root to its tip takes drawn as a list of its triangles.
constexpr std::uint32_t bladeListVertices(std::uint32_t corners) { return 3 * (corners - 2); }

}  // namespace lum
