// Writing one kept mesh into its slot: vertices go in as clip positions (buffer A, in two halves of 4,096
// slots each), each triangle's surface
// (packed normal, colour, translucency and kind) into buffer B, its three corners, two to a word, into buffer
// C, and the slot's indirect draw record into the draw buffer. A slot holds at most 1,280 vertices and 512
// triangles; what does not fit is left out.
layout(std430, set = 0, binding = 3) buffer MeshPositions { vec4 positions[]; } meshA;
layout(std430, set = 0, binding = 7) buffer MeshPositionsHigh { vec4 positions[]; } meshAHigh;
layout(std430, set = 0, binding = 4) buffer MeshSurfaces { uvec4 surfaces[]; } meshB;
layout(std430, set = 0, binding = 5) buffer MeshCorners { uint words[]; } meshC;
layout(std430, set = 0, binding = 6) buffer MeshDraws { uvec4 records[]; } meshDraws;

const uint kCornersPerSlot = 1536u, kVerticesPerSlot = 1280u, kTrianglesPerSlot = 512u, kHalfSlots = 4096u;
const uint kGround = 0u, kGrass = 1u, kStem = 2u, kPetal = 3u, kHeart = 4u, kWing = 5u, kBody = 6u, kDab = 7u;

uint meshSlot;
uint meshVertices;
uint meshTriangles;

void beginMesh(uint slot) {
  meshSlot = slot;
  meshVertices = 0u;
  meshTriangles = 0u;
}

// The clip position of a world point with the frame's jitter taken out (the stretch puts it back): the
// picture is drawn moved by minus the jitter, in traced pixels (the device's y runs up the picture).
vec4 clipOf(vec3 world) {
  vec4 clip = meadow.viewProjection * vec4(world, 1.0);
  clip.xy += vec2(-2.0, 2.0) * meadow.jitterTraced.xy / meadow.jitterTraced.zw * clip.w;
  return clip;
}

// The index of the new vertex; the last one again when the slot is full.
uint addVertex(vec3 world) {
  if (meshVertices >= kVerticesPerSlot) return kVerticesPerSlot - 1u;
  const vec4 clip = clipOf(world);
  if (meshSlot < kHalfSlots) meshA.positions[meshSlot * kVerticesPerSlot + meshVertices] = clip;
  else meshAHigh.positions[(meshSlot - kHalfSlots) * kVerticesPerSlot + meshVertices] = clip;
  return meshVertices++;
}

uint octahedral(vec3 n) {
  n /= max(abs(n.x) + abs(n.y) + abs(n.z), 1e-6);
  vec2 e = n.xy;
  if (n.z < 0.0) e = (1.0 - abs(n.yx)) * vec2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
  return packSnorm2x16(e);
}

void addTriangle(uint a, uint b, uint c, vec3 normal, vec3 albedo, float translucency, uint kind) {
  if (meshTriangles >= kTrianglesPerSlot || meshVertices == 0u) return;
  const uint t = meshTriangles++;
  meshB.surfaces[meshSlot * kTrianglesPerSlot + t] =
      uvec4(octahedral(normal), packHalf2x16(albedo.rg), packHalf2x16(vec2(albedo.b, translucency)), kind);
  const uint corners[3] = uint[3](a, b, c);
  [[dont_unroll]] for (uint k = 0u; k < 3u; ++k) {
    const uint at = 3u * t + k;
    const uint word = meshSlot * (kCornersPerSlot / 2u) + at / 2u;
    if ((at & 1u) == 0u) meshC.words[word] = corners[k];
    else meshC.words[word] |= corners[k] << 16;
  }
}

// A triangle whose normal is its own face's.
void addFace(uint a, uint b, uint c, vec3 pa, vec3 pb, vec3 pc, vec3 albedo, float translucency, uint kind) {
  vec3 n = cross(pb - pa, pc - pa);
  n = dot(n, n) > 1e-20 ? normalize(n) : vec3(0.0, 1.0, 0.0);
  addTriangle(a, b, c, n, albedo, translucency, kind);
}

void endMesh() {
  meshDraws.records[meshSlot] = uvec4(3u * meshTriangles, 1u, meshSlot * kCornersPerSlot, 0u);
}
