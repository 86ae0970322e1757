#version 460
// A pink rubber ball, shaded as a sphere under the street's lights.
#extension GL_GOOGLE_include_directive : require
#define SNOW_BLOCK_BINDING 16
#include "snow.glsl"
layout(location = 0) in vec2 offset;
layout(location = 1) in vec3 place;
layout(location = 0) out vec4 colour;

void main() {
  const float r2 = dot(offset, offset);
  if (r2 > 1.0) discard;
  const vec3 n = vec3(offset.x, offset.y, -sqrt(1.0 - r2));
  const vec3 lit = vec3(1.0, 0.45, 0.55) * (snowLight(place, n) * 3.0 + 0.04);
  colour = vec4(lit, 1.0);
}
