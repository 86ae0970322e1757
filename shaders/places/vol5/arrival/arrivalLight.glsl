// The 1906 arrival's light at a surface of the crowd: the sun's share (its angle and whether the crowd shades
// it, traced through the trees) and the open sky's share (two short rays, or with ARRIVAL_OPEN_ONE_RAY the upward
// one alone), packed into one byte. The quarter pass finds the surface from what the eye saw, the walk kernel by
// tracing the eye's ray itself. Buffers by index from ARRIVAL_BUFFER_BASE: 0 the frame block, 1 the placed shapes, 2 the rows, 3 the vertices, 4 the
// indices, 5 to 10 the trees.
#ifndef ARRIVAL_LIGHT_GLSL
#define ARRIVAL_LIGHT_GLSL

#define ARRIVAL_BLOCK_BINDING (ARRIVAL_BUFFER_BASE + 0)
#define ARRIVAL_PLACED_BINDING (ARRIVAL_BUFFER_BASE + 1)
#define ARRIVAL_VERTICES_BINDING (ARRIVAL_BUFFER_BASE + 3)
#include "arrivalView.glsl"
#include "arrivalShapes.glsl"
#include "arrivalTrace.glsl"

layout(std430, set = 0, binding = ARRIVAL_BUFFER_BASE + 2) readonly buffer ArrivalRows { uvec4 rows[12]; }
arrivalRows;
layout(std430, set = 0, binding = ARRIVAL_BUFFER_BASE + 4) readonly buffer ArrivalIndexList { uint indices[]; }
arrivalIndexList;

struct ArrivalSurface {
  vec3 point;
  vec3 normal;  // facing the eye
  bool found;
};

// The ray of a pixel of the drawing (its top-left corner at 0).
vec3 arrivalPixelRay(vec2 pixel) {
  const vec2 size = vec2(arrival.view.x * arrival.view.z, arrival.view.z);
  return arrivalRay((pixel + 0.5) / size);
}

ArrivalSurface arrivalFacing(vec3 point, vec3 normal, vec3 direction) {
  const vec3 n = normalize(normal);
  return ArrivalSurface(point, dot(n, direction) > 0.0 ? -n : n, true);
}

// The surface the eye saw: the placed shape's triangle met by the pixel's ray.
ArrivalSurface arrivalSeenSurface(uint placed, uint triangle, vec3 direction) {
  const uint shape = arrivalPlacedWord(placed, 0u);
  if (shape >= 12u) return ArrivalSurface(vec3(0.0), vec3(0.0, 1.0, 0.0), false);
  const uvec4 row = arrivalRows.rows[shape];
  const uint at = row.y + 3u * min(triangle, max(row.z, 1u) - 1u);
  const vec3 p0 = arrivalPlacedPoint(placed, arrivalVertexPosition(row.x + arrivalIndexList.indices[at]));
  const vec3 p1 = arrivalPlacedPoint(placed, arrivalVertexPosition(row.x + arrivalIndexList.indices[at + 1u]));
  const vec3 p2 = arrivalPlacedPoint(placed, arrivalVertexPosition(row.x + arrivalIndexList.indices[at + 2u]));
  const vec3 normal = cross(p1 - p0, p2 - p0);
  const float across = dot(normal, direction);
  if (abs(across) < 1e-12) return ArrivalSurface(p0, vec3(0.0, 1.0, 0.0), false);
  const float t = dot(normal, p0 - arrival.eye.xyz) / across;
  return arrivalFacing(arrival.eye.xyz + max(t, 0.0) * direction, normal, direction);
}

// The surface the eye's ray meets, traced.
ArrivalSurface arrivalTracedSurface(vec3 direction) {
  ArrivalHit hit;
  if (!arrivalTrace(arrival.eye.xyz, direction, 60.0, hit)) return ArrivalSurface(vec3(0.0), vec3(0.0, 1.0, 0.0), false);
  const vec3 e1 = arrivalPlacedDirection(hit.placed, arrivalShapeFaces.words[3u * hit.face + 1u].xyz);
  const vec3 e2 = arrivalPlacedDirection(hit.placed, arrivalShapeFaces.words[3u * hit.face + 2u].xyz);
  return arrivalFacing(arrival.eye.xyz + hit.t * direction, cross(e1, e2), direction);
}

bool arrivalBlocked(vec3 origin, vec3 direction, float far) {
  ArrivalHit hit;
  return arrivalTrace(origin, direction, far, hit);
}

// The light byte: 0 dark to 255 in full sun with the sky open.
uint arrivalLightAt(ArrivalSurface surface) {
  const uint skip = uint(arrival.view.w);
  const vec3 sun = arrival.sunward.xyz;
  const vec3 start = surface.point + surface.normal * 0.01;  // clear of the flat faces of a curved shape
  const float facing = max(dot(surface.normal, sun), 0.0);
  float sunlit = facing;
  if ((skip & 1u) == 0u && facing > 0.0 && arrivalBlocked(start, sun, 40.0)) sunlit = 0.0;
  float open = 1.0;
  if ((skip & 2u) == 0u) {
    const vec3 up = normalize(surface.normal + vec3(0.0, 1.2, 0.0));
#ifdef ARRIVAL_OPEN_ONE_RAY
    open = arrivalBlocked(start, up, 0.45) ? 0.0 : 1.0;
#else
    open = 0.5 * (arrivalBlocked(start, up, 0.45) ? 0.0 : 1.0) + 0.5 * (arrivalBlocked(start, surface.normal, 0.25) ? 0.0 : 1.0);
#endif
  }
  const float light = clamp(0.62 * sunlit + 0.38 * (0.6 + 0.4 * open), 0.0, 1.0);
  return uint(light * 255.0 + 0.5);
}

#endif
