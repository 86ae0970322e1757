#version 460
// The gum strand as one quad from the blob on the floor up to the stuck sole, turned to face the eye.
#extension GL_GOOGLE_include_directive : require
#define FEET_BLOCK_BINDING 0
#include "feetShared.glsl"
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out float across;

const vec2 kCorners[6] = vec2[6](vec2(-1, 0), vec2(1, 0), vec2(1, 1), vec2(-1, 0), vec2(1, 1), vec2(-1, 1));

void main() {
  const vec2 c = kCorners[gl_VertexIndex];
  const vec3 bottom = vec3(feet.spot.x, 0.0, feet.spot.y);
  const vec3 top = feet.strandTop.xyz;
  const vec3 along = top - bottom;
  const vec3 side = normalize(cross(along + vec3(0.0, 1e-5, 0.0), feet.eye - mix(bottom, top, 0.5)));
  // The strand thins toward its middle as it stretches.
  const float waist = mix(1.0, 0.55, 4.0 * c.y * (1.0 - c.y));
  worldPoint = mix(bottom, top, c.y) + side * c.x * 0.5 * feet.strandTop.w * waist;
  across = c.x;
  gl_Position = feet.viewProjection * vec4(worldPoint, 1.0);
}
