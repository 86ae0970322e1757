// What the cloth's kernels share: the step's block, the grid of threads pushed with each dispatch (a thread past
// it does nothing), and small helpers. Positions, previous and rest hold x, y, z and the inverse mass.
layout(push_constant) uniform Grid { uvec4 grid; };

struct ClothBlock {
  float h, damping, tuningA, tuningB;
  vec3 gravity;
  float selfBound;
  vec3 wind;
  float gustStrength;
  vec3 gustPosition;
  float thickness;
  vec3 gustVelocity;
  float gustReach;
  float friction, doubleThickness, selfRamp, tetherSlack;
  float substepFraction, frameTime, separation, stretchCompliance;
  float shearCompliance, bendCompliance;
  uint zero0, zero1;
  uint activeCount, particleCount, colliderCount, pushCount;
  uint hashSize, zero2, iteration, firstSubstep;
};

const uint kNoAnchor = 0xFFFFFFFFu;

// This thread's index, or false past the dispatch's count.
bool threadIndex(out uint i) {
  i = gl_GlobalInvocationID.x;
  return i < grid.x;
}

// The hash cell of a position: cells as wide as the particles' separation, folded into the table.
uint hashCell(vec3 p, float size, uint tableSize) {
  const ivec3 c = ivec3(floor(p / size));
  const uint h = uint(c.x) * 92837111u ^ uint(c.y) * 689287499u ^ uint(c.z) * 283923481u;
  return h & (tableSize - 1u);
}

float hashCellSize(ClothBlock b) { return max(b.separation, 1e-4); }
