#version 460
#extension GL_GOOGLE_include_directive : require
// One vertex of the hall's meshes as the shown eye sees it, for the still hall's maps, the clerk's pane and the
// eyes' guides: mirrored across the draw's plane when it has one, and moved by the pass's sub-pixel offset. The
// projection is the one the traced passes shoot their lines by (departureWayThrough), so both meet alike.
#define DEPARTURE_RECORD_BINDING 0
#define DEPARTURE_DRAW_BINDING 2
#include "departureDrawnMeets.glsl"
layout(std430, set = 0, binding = 1) readonly buffer DepartureHallMesh { float values[]; } hallMesh;

layout(location = 0) out vec3 hallPoint;
layout(location = 1) out vec3 hallNormal;

void main() {
  const int base = gl_VertexIndex * 8;
  hallPoint = vec3(hallMesh.values[base], hallMesh.values[base + 1], hallMesh.values[base + 2]);
  hallNormal = vec3(hallMesh.values[base + 3], hallMesh.values[base + 4], hallMesh.values[base + 5]);
  vec3 seen = hallPoint;
  if (mapsDraw.axis >= 0) seen[mapsDraw.axis] = 2.0 * mapsDraw.offset - seen[mapsDraw.axis];
  const vec3 eye = mapsRecord.eyeAt.xyz;
  const vec3 forward = normalize(mapsRecord.eyeLook.xyz - eye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  const vec3 away = seen - eye;
  const float depth = dot(away, forward);
  const float tangent = mapsRecord.eyeLook.w;
  const float aspect = max(mapsRecord.aspect, 1e-3);
  const float kNear = 0.05, kFar = 400.0;
  // Clip space has y upward; the sub-pixel offset is in pixels across and down.
  const vec2 size = max(vec2(mapsRecord.halfWidth, mapsRecord.halfHeight), vec2(1.0));
  const vec2 shift = mapsDraw.subPixel * 2.0 / size * vec2(1.0, -1.0);
  gl_Position = vec4(dot(away, right) / (tangent * aspect) + shift.x * depth, dot(away, up) / tangent + shift.y * depth,
                     (depth - kNear) * kFar / (kFar - kNear), depth);
}
