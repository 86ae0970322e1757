#version 460
// One corner of one kept mesh. Each slot's indirect draw starts at the slot's first corner, so the corner
// index names the slot and the corner within it: the corner's vertex number (two to a word in buffer C), its
// clip position (buffer A, in two halves of 4,096 slots, written by the kernels) and its triangle's surface (buffer B).
layout(std430, set = 0, binding = 0) readonly buffer MeshPositions { vec4 positions[]; } meshA;
layout(std430, set = 0, binding = 3) readonly buffer MeshPositionsHigh { vec4 positions[]; } meshAHigh;
layout(std430, set = 0, binding = 1) readonly buffer MeshSurfaces { uvec4 surfaces[]; } meshB;
layout(std430, set = 0, binding = 2) readonly buffer MeshCorners { uint words[]; } meshC;

layout(location = 0) flat out uvec4 surface;

const uint kCornersPerSlot = 1536u, kVerticesPerSlot = 1280u, kTrianglesPerSlot = 512u, kHalfSlots = 4096u;

void main() {
  const uint slot = uint(gl_VertexIndex) / kCornersPerSlot;
  const uint corner = uint(gl_VertexIndex) % kCornersPerSlot;
  const uint word = meshC.words[slot * (kCornersPerSlot / 2u) + corner / 2u];
  const uint vertex = (corner & 1u) != 0u ? word >> 16 : word & 0xffffu;
  const uint at = min(vertex, kVerticesPerSlot - 1u);
  gl_Position = slot < kHalfSlots ? meshA.positions[slot * kVerticesPerSlot + at]
                                  : meshAHigh.positions[(slot - kHalfSlots) * kVerticesPerSlot + at];
  surface = meshB.surfaces[slot * kTrianglesPerSlot + corner / 3u];
}
