#pragma once
// The geese's two fixed meshes, built once on the processor when the place is made: one goose (body, neck and
// head turned on a lathe, four thin wing plates) that every bird is an instance of, and the marsh's 192 reeds as
// ribbons (stem, two or three leaves, a seed head on the tall ones). Everything that moves is done by the vertex
// shaders; these lists never change. The reeds are placed from the same seed the world places its reed records
// from, so reed n of the mesh is reed n of the world. Every "a + b·u" of a draw is one fused multiply-add, in
// single precision, so that the same seed gives the same reeds on every machine.
#include <cstdint>
#include <vector>

namespace lum {

// One goose vertex, 32 bytes: x to the bird's right, y up, the head toward -z.
struct GooseVertex {
  float position[3];
  float part;  // 0 body, 1 right inner wing, 2 right outer, 3 left inner, 4 left outer, 5 neck, 6 head
  float normal[3];
  float zone;  // colour zone 0 to 5
};
static_assert(sizeof(GooseVertex) == 32);

// Where a reed stands: its root on the water, its height and the bend of its tip as a fraction of its height.
struct ReedPlace {
  float x, z, height, lean;
};

// One reed vertex, 48 bytes.
struct ReedVertex {
  float spine[3];  // relative to the root: sideways bend, up, 0
  float reed;      // index in the placement list
  float side[2];   // the spine's unit normal in the x-y plane
  float sideSign;  // -1 or +1
  float width;     // the ribbon's half-width here
  float rootX, rootZ;
  float height;
  float kindAlong;  // kind (0 stem, 1 leaf, 2 seed head) + 0.5 × the ribbon's fraction from base to tip
};
static_assert(sizeof(ReedVertex) == 48);

// The draw of the geese's xorshift generator: its low 24 bits as a fraction in [0, 1).
float geeseDraw(std::uint32_t& state);

std::vector<GooseVertex> gooseMesh();
// The 192 reeds: two banks and a clump near the viewer, four draws a reed (x, z, height, lean).
std::vector<ReedPlace> placeReeds(std::uint32_t state);
std::vector<ReedVertex> reedMesh(const std::vector<ReedPlace>& placement, std::uint32_t seed);

}  // namespace lum
