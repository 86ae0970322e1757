#version 460
// A clear sky over the range: deep blue overhead, paling to a bright haze at the horizon, warmed on the side the
// sun shines from.
#extension GL_GOOGLE_include_directive : require
#define WIRE_BLOCK_BINDING 16
#include "wireBlock.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float up = clamp(1.0 - pictureCoordinate.y, 0.0, 1.0);
  const vec3 overhead = vec3(0.1, 0.24, 0.6);
  const vec3 horizon = vec3(0.55, 0.68, 0.86);
  vec3 sky = mix(horizon, overhead, smoothstep(0.0, 0.9, up));
  const float warm = (1.0 - pictureCoordinate.x) * (1.0 - smoothstep(0.0, 0.7, up));
  sky += vec3(0.12, 0.07, 0.0) * warm;
  colour = vec4(sky, 1.0);
}
