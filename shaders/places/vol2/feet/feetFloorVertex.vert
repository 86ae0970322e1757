#version 460
// The stage from twelve vertices: the floor boards from just before the eye to the curtain, then the curtain
// across the back.
#extension GL_GOOGLE_include_directive : require
#define FEET_BLOCK_BINDING 0
#include "feetShared.glsl"
layout(location = 0) out vec3 worldPoint;
layout(location = 1) flat out uint curtain;

const float kCurtainDepth = 5.5;
const vec2 kCorners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));

void main() {
  const vec2 c = kCorners[gl_VertexIndex % 6];
  curtain = uint(gl_VertexIndex / 6);
  const float x = mix(-14.0, 14.0, c.x);
  worldPoint = curtain == 0u ? vec3(x, 0.0, mix(0.05, kCurtainDepth, c.y)) : vec3(x, mix(0.0, 6.0, c.y), kCurtainDepth);
  gl_Position = feet.viewProjection * vec4(worldPoint, 1.0);
}
