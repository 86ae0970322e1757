#version 460
// One glow of a lamp: a quad facing the skycam round the lamp, its radius in metres.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 0
#include "halftimeScene.glsl"

struct Glow {
  vec3 position;
  float radius;
};
layout(std430, set = 0, binding = 1) readonly buffer Glows { Glow glows[]; } lamps;

layout(location = 0) out vec2 offset;
layout(location = 1) flat out float radius;

void main() {
  const Glow glow = lamps.glows[gl_InstanceIndex];
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  offset = corners[gl_VertexIndex % 6];
  radius = glow.radius;
  gl_Position = project(glow.position + (rightAxis() * offset.x + upAxis() * offset.y) * glow.radius);
}
