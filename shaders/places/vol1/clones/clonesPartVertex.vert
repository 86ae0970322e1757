#version 460
// One corner of a trebuchet box: 36 corners a part, its centre and three half-axes from the parts list.
#extension GL_GOOGLE_include_directive : require
#define CLONES_BLOCK_BINDING 0
#include "clonesShared.glsl"
struct Part {
  vec4 centre;
  vec4 axisX;
  vec4 axisY;
  vec4 axisZ;
  vec4 colour;
};
layout(std430, set = 0, binding = 1) readonly buffer Parts { Part list[]; } parts;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) flat out vec3 normal;
layout(location = 2) flat out vec3 paint;

void main() {
  const Part part = parts.list[gl_VertexIndex / 36];
  const int face = (gl_VertexIndex % 36) / 6;
  const int corner = gl_VertexIndex % 6;
  const vec2 square[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  const int axis = face / 2;
  const float outward = (face & 1) == 0 ? 1.0 : -1.0;
  vec3 local = vec3(0.0);
  local[axis] = outward;
  local[(axis + 1) % 3] = square[corner].x;
  local[(axis + 2) % 3] = square[corner].y;
  const mat3 axes = mat3(part.axisX.xyz, part.axisY.xyz, part.axisZ.xyz);
  worldPoint = part.centre.xyz + axes * local;
  vec3 along = vec3(0.0);
  along[axis] = outward;
  normal = normalize(axes * along);
  paint = part.colour.rgb;
  gl_Position = clonesViewProjection() * vec4(worldPoint, 1.0);
}
