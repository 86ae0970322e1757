// Tracing rays in software through a bounding-box tree of triangles built on the processor (TriangleTree): its
// nodes, triangles and vertex normals as fragment buffers 1, 2 and 3 (bindings 17, 18 and 19 unless the
// including shader names others). A node is two children of two vec4 each: the box's least corner with the
// child's first node or triangle, then its most corner with its triangle count (0 for an inner child). A
// triangle is three vec4: its first vertex with tag A, the edge to the second with tag B, the edge to the third.
#ifndef TRIANGLE_TREE_GLSL
#define TRIANGLE_TREE_GLSL

#include "rayBoxEntry.glsl"

#ifndef TRIANGLE_TREE_NODES_BINDING
#define TRIANGLE_TREE_NODES_BINDING 17
#define TRIANGLE_TREE_TRIANGLES_BINDING 18
#define TRIANGLE_TREE_NORMALS_BINDING 19
#endif

layout(std430, set = 0, binding = TRIANGLE_TREE_NODES_BINDING) readonly buffer TriangleTreeNodes { vec4 words[]; }
treeNodes;
layout(std430, set = 0, binding = TRIANGLE_TREE_TRIANGLES_BINDING) readonly buffer TriangleTreeFaces { vec4 words[]; }
treeFaces;
layout(std430, set = 0, binding = TRIANGLE_TREE_NORMALS_BINDING) readonly buffer TriangleTreeNormals { float values[]; }
treeNormals;

// The deepest tree has 31 levels, so a stack of 32 holds every child waiting.
const int kTreeStack = 32;

struct TreeHit {
  float t;         // along the ray's direction
  vec2 barycentric;  // the weights of the second and third vertex
  uint triangle;
  uint tagA;
  uint tagB;
};

// The triangle's hit along the ray when nearer than `best` (Moller and Trumbore), with both faces hit.
bool treeTriangleHit(uint triangle, vec3 origin, vec3 direction, inout TreeHit best) {
  const vec4 p = treeFaces.words[3u * triangle];
  const vec4 e1 = treeFaces.words[3u * triangle + 1u];
  const vec4 e2 = treeFaces.words[3u * triangle + 2u];
  const vec3 across = cross(direction, e2.xyz);
  const float det = dot(e1.xyz, across);
  if (abs(det) < 1e-12) return false;
  const float inv = 1.0 / det;
  const vec3 fromP = origin - p.xyz;
  const float u = dot(fromP, across) * inv;
  if (u < 0.0 || u > 1.0) return false;
  const vec3 up = cross(fromP, e1.xyz);
  const float v = dot(direction, up) * inv;
  if (v < 0.0 || u + v > 1.0) return false;
  const float t = dot(e2.xyz, up) * inv;
  if (t <= 0.0 || t >= best.t) return false;
  best = TreeHit(t, vec2(u, v), triangle, floatBitsToUint(p.w), floatBitsToUint(e1.w));
  return true;
}

void treeLeaf(uint first, uint count, vec3 origin, vec3 direction, inout TreeHit best, inout bool hit) {
  for (uint i = 0u; i < count; ++i) hit = treeTriangleHit(first + i, origin, direction, best) || hit;
}

// The nearest triangle the ray meets before `far`; false when it meets none.
bool treeTrace(vec3 origin, vec3 direction, float far, out TreeHit best) {
  best = TreeHit(far, vec2(0.0), 0u, 0u, 0u);
  const vec3 inverse = 1.0 / direction;
  uint stack[kTreeStack];
  int depth = 0;
  uint node = 0u;
  bool hit = false;
  for (int guard = 0; guard < 16384; ++guard) {
    const vec4 leftLeast = treeNodes.words[4u * node];
    const vec4 leftMost = treeNodes.words[4u * node + 1u];
    const vec4 rightLeast = treeNodes.words[4u * node + 2u];
    const vec4 rightMost = treeNodes.words[4u * node + 3u];
    float leftEntry = rayBoxEntry(origin, inverse, leftLeast.xyz, leftMost.xyz, best.t);
    float rightEntry = rayBoxEntry(origin, inverse, rightLeast.xyz, rightMost.xyz, best.t);
    const uint leftCount = floatBitsToUint(leftMost.w);
    const uint rightCount = floatBitsToUint(rightMost.w);
    if (leftCount > 0u && leftEntry < 3.0e38) {
      treeLeaf(floatBitsToUint(leftLeast.w), leftCount, origin, direction, best, hit);
      leftEntry = 3.0e38;
    }
    if (rightCount > 0u && rightEntry < 3.0e38) {
      // A root that is a single leaf names it on both sides: the right side's triangles were just tried.
      if (!(node == 0u && leftCount > 0u && floatBitsToUint(rightLeast.w) == floatBitsToUint(leftLeast.w))) {
        treeLeaf(floatBitsToUint(rightLeast.w), rightCount, origin, direction, best, hit);
      }
      rightEntry = 3.0e38;
    }
    const bool goLeft = leftEntry < 3.0e38;
    const bool goRight = rightEntry < 3.0e38;
    if (goLeft && goRight) {
      const bool leftFirst = leftEntry <= rightEntry;
      if (depth < kTreeStack) stack[depth++] = floatBitsToUint(leftFirst ? rightLeast.w : leftLeast.w);
      node = floatBitsToUint(leftFirst ? leftLeast.w : rightLeast.w);
    } else if (goLeft || goRight) {
      node = floatBitsToUint(goLeft ? leftLeast.w : rightLeast.w);
    } else {
      if (depth == 0) break;
      node = stack[--depth];
    }
  }
  return hit;
}

// The hit's normal from its three vertex normals, unit length.
vec3 treeNormal(TreeHit hit) {
  const uint base = 12u * hit.triangle;
  const vec3 a = vec3(treeNormals.values[base], treeNormals.values[base + 1u], treeNormals.values[base + 2u]);
  const vec3 b = vec3(treeNormals.values[base + 3u], treeNormals.values[base + 4u], treeNormals.values[base + 5u]);
  const vec3 c = vec3(treeNormals.values[base + 6u], treeNormals.values[base + 7u], treeNormals.values[base + 8u]);
  const vec3 n = a * (1.0 - hit.barycentric.x - hit.barycentric.y) + b * hit.barycentric.x + c * hit.barycentric.y;
  return length(n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
}

#endif
