#version 460
#extension GL_GOOGLE_include_directive : require
// The unit sphere of 48 × 24 quads (6,912 vertices) formed from the vertex index alone: a cousin's scalp under
// the hair, or the marker the room's axes are drawn with.
#define HAIR_BLOCK_BINDING 0
#include "hairShared.glsl"
layout(location = 0) out vec3 sphereNormal;

void main() {
  const int quad = gl_VertexIndex / 6;
  const int corner = gl_VertexIndex % 6;
  const int around = quad % 48;
  const int down = quad / 48;
  const ivec2 offsets[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(0, 1), ivec2(1, 0), ivec2(1, 1));
  const vec2 at = vec2(around + offsets[corner].x, down + offsets[corner].y);
  const float azimuth = 6.2831853 * at.x / 48.0;
  const float polar = 3.1415927 * at.y / 24.0;
  sphereNormal = vec3(sin(polar) * cos(azimuth), cos(polar), sin(polar) * sin(azimuth));
  gl_Position = hairClip() * vec4(sphereNormal, 1.0);
}
