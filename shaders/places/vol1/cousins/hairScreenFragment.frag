#version 460
#extension GL_GOOGLE_include_directive : require
// The cinema screen showing the film, faded in and out between films.
#define HAIR_BLOCK_BINDING 16
#include "hairShared.glsl"
layout(set = 0, binding = 96) uniform texture2D film;
layout(set = 0, binding = 160) uniform sampler filmLinear;
layout(location = 0) in vec2 quadPoint;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 at = vec2(quadPoint.x + 1.0, 1.0 - quadPoint.y) * 0.5;
  const vec3 picture = texture(sampler2D(film, filmLinear), at).rgb;
  colour = vec4(picture * hairFactor() + vec3(0.004), 1.0);
}
