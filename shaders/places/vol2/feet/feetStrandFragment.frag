#version 460
// The pink gum strand, rounder in the middle of its width, with a glossy streak.
#extension GL_GOOGLE_include_directive : require
#define FEET_BLOCK_BINDING 16
#include "feetShared.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in float across;
layout(location = 0) out vec4 colour;
layout(location = 1) out vec4 normalDepth;
layout(location = 2) out uint number;

void main() {
  const float round = sqrt(max(1.0 - across * across, 0.0));
  vec3 light = vec3(0.95, 0.36, 0.55) * (0.35 + 0.9 * round) * feetPool(worldPoint);
  light += vec3(0.8) * pow(1.0 - abs(across + 0.35), 8.0);
  colour = vec4(light, 1.0);
  normalDepth = vec4(across, 0.0, round, 1.0 / gl_FragCoord.w);
  number = kFeetGumNumber;
}
