#pragma once
// The things the clones' trebuchet throws: a lumpy stone, a black-and-white ball and an anvil, each a plain
// triangle list with unit normals and a grey shade a vertex, and the points its convex physics body is made of.
// Each is made once for the whole process, on first use.
#include <vector>

namespace lum {

struct ClonesMesh {
  std::vector<float> positions;  // x, y, z a vertex; three vertices a triangle
  std::vector<float> normals;  // x, y, z a vertex, unit, outward
  std::vector<float> shades;  // a grey level a vertex
  std::vector<float> hullPoints;  // x, y, z a point
};

const ClonesMesh& clonesStoneMesh();
const ClonesMesh& clonesBallMesh();
const ClonesMesh& clonesAnvilMesh();
// The largest distance of any of the anvil's hull points from its origin.
float clonesAnvilReach();

}  // namespace lum
