// Tracing rays through the 1906 arrival's crowd in software: first the tree over the frame's placed shapes
// (its flat nodes, the leaf order and the per-shape records with their inverse placements), then, inside each
// placed shape met, that shape's own flat tree and faces, walked in the shape's space. Both trees are flat: a
// node's first child is the next node, and its skip names the node after its subtree, so no stack is needed.
// Buffers 5, 6, 7, the node count's bytes 8, and buffers 9 and 10: bindings 21 to 26 for a fragment function,
// 5 to 10 for a kernel, which defines ARRIVAL_BUFFER_BASE as 0.
#ifndef ARRIVAL_TRACE_GLSL
#define ARRIVAL_TRACE_GLSL

#include "rayBoxEntry.glsl"

#ifndef ARRIVAL_BUFFER_BASE
#define ARRIVAL_BUFFER_BASE 16
#endif

layout(std430, set = 0, binding = ARRIVAL_BUFFER_BASE + 5) readonly buffer ArrivalFrameNodes { vec4 words[]; }
arrivalFrameNodes;
layout(std430, set = 0, binding = ARRIVAL_BUFFER_BASE + 6) readonly buffer ArrivalLeafOrder { uint shapes[]; }
arrivalLeafOrder;
layout(std430, set = 0, binding = ARRIVAL_BUFFER_BASE + 7) readonly buffer ArrivalShapeRecords { vec4 words[]; }
arrivalShapeRecords;
layout(std430, set = 0, binding = ARRIVAL_BUFFER_BASE + 8) readonly buffer ArrivalFrameNodeCount { uint count; }
arrivalFrameNodeCount;
layout(std430, set = 0, binding = ARRIVAL_BUFFER_BASE + 9) readonly buffer ArrivalShapeNodes { vec4 words[]; }
arrivalShapeNodes;
layout(std430, set = 0, binding = ARRIVAL_BUFFER_BASE + 10) readonly buffer ArrivalShapeFaces { vec4 words[]; }
arrivalShapeFaces;

struct ArrivalHit {
  float t;      // along the world ray's direction
  uint placed;  // the placed shape's number
  uint face;    // in the face list
  vec2 barycentric;
};

const uint kArrivalNone = 0xFFFFFFFFu;

vec3 arrivalInverse(vec3 direction) {
  return vec3(1.0) / mix(direction, vec3(1.0e-20), lessThan(abs(direction), vec3(1.0e-20)));
}

// A face met nearer than best.t (both sides count).
bool arrivalFaceHit(uint face, vec3 origin, vec3 direction, inout ArrivalHit best) {
  const vec3 p = arrivalShapeFaces.words[3u * face].xyz;
  const vec3 e1 = arrivalShapeFaces.words[3u * face + 1u].xyz;
  const vec3 e2 = arrivalShapeFaces.words[3u * face + 2u].xyz;
  const vec3 across = cross(direction, e2);
  const float det = dot(e1, across);
  if (abs(det) < 1e-14) return false;
  const float inv = 1.0 / det;
  const vec3 fromP = origin - p;
  const float u = dot(fromP, across) * inv;
  if (u < 0.0 || u > 1.0) return false;
  const vec3 up = cross(fromP, e1);
  const float v = dot(direction, up) * inv;
  if (v < 0.0 || u + v > 1.0) return false;
  const float t = dot(e2, up) * inv;
  if (t <= 0.0 || t >= best.t) return false;
  best.t = t;
  best.face = face;
  best.barycentric = vec2(u, v);
  return true;
}

// Walks one placed shape's own tree with the ray brought into the shape's space; the distance along the
// unnormalised direction there equals the distance in the world.
void arrivalTraceShape(uint placed, vec3 origin, vec3 direction, inout ArrivalHit best) {
  const vec4 row0 = arrivalShapeRecords.words[4u * placed];
  const vec4 row1 = arrivalShapeRecords.words[4u * placed + 1u];
  const vec4 row2 = arrivalShapeRecords.words[4u * placed + 2u];
  const uvec4 where = floatBitsToUint(arrivalShapeRecords.words[4u * placed + 3u]);
  if (where.z == 0u) return;
  const vec3 o = vec3(dot(row0.xyz, origin) + row0.w, dot(row1.xyz, origin) + row1.w, dot(row2.xyz, origin) + row2.w);
  const vec3 d = vec3(dot(row0.xyz, direction), dot(row1.xyz, direction), dot(row2.xyz, direction));
  const vec3 inverse = arrivalInverse(d);
  uint at = 0u;
  while (at < where.w) {
    const vec4 low = arrivalShapeNodes.words[2u * (where.x + at)];
    const vec4 high = arrivalShapeNodes.words[2u * (where.x + at) + 1u];
    const uint skip = floatBitsToUint(low.w);
    const uint leaf = floatBitsToUint(high.w);
    if (rayBoxEntry(o, inverse, low.xyz, high.xyz, best.t) >= kRayBoxMiss) {
      at = skip;
      continue;
    }
    if (leaf == 0u) {
      at += 1u;
      continue;
    }
    const uint first = where.y + (leaf & 0xFFFFFFu);
    const uint count = leaf >> 24;
    for (uint k = 0u; k < count; ++k) {
      if (arrivalFaceHit(first + k, o, d, best)) best.placed = placed;
    }
    at = skip;
  }
}

// The nearest surface of the crowd along the ray within `far`; false when there is none.
bool arrivalTrace(vec3 origin, vec3 direction, float far, out ArrivalHit hit) {
  hit.t = far;
  hit.placed = kArrivalNone;
  hit.face = kArrivalNone;
  hit.barycentric = vec2(0.0);
  const vec3 inverse = arrivalInverse(direction);
  const uint nodes = arrivalFrameNodeCount.count;
  uint at = 0u;
  while (at < nodes) {
    const vec4 low = arrivalFrameNodes.words[2u * at];
    const vec4 high = arrivalFrameNodes.words[2u * at + 1u];
    const uint skip = floatBitsToUint(low.w);
    const uint leaf = floatBitsToUint(high.w);
    if (rayBoxEntry(origin, inverse, low.xyz, high.xyz, hit.t) >= kRayBoxMiss) {
      at = skip;
      continue;
    }
    if (leaf == 0u) {
      at += 1u;
      continue;
    }
    const uint first = leaf & 0xFFFFFFu;
    const uint count = leaf >> 24;
    for (uint k = 0u; k < count; ++k) arrivalTraceShape(arrivalLeafOrder.shapes[first + k], origin, direction, hit);
    at = skip;
  }
  return hit.placed != kArrivalNone;
}

#endif
