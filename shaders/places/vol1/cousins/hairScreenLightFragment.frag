#version 460
#extension GL_GOOGLE_include_directive : require
// The film's light in three values: each of the three pixels is the mean of one third of the film (left,
// middle, right), faded with the film.
#define HAIR_BLOCK_BINDING 16
#include "hairShared.glsl"
layout(set = 0, binding = 96) uniform texture2D film;
layout(set = 0, binding = 160) uniform sampler filmLinear;
layout(location = 0) out vec4 colour;

void main() {
  const float third = clamp(floor(gl_FragCoord.x), 0.0, 2.0);
  vec3 sum = vec3(0.0);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const vec2 at = vec2((third + (float(x) + 0.5) / 8.0) / 3.0, (float(y) + 0.5) / 6.0);
      sum += textureLod(sampler2D(film, filmLinear), at, 0.0).rgb;
    }
  }
  colour = vec4(sum / 48.0 * hairFactor(), 1.0);
}
