#version 460
// The ball toss onto the screen: its light brought into range with a soft shoulder that keeps the bulbs'
// colour, and the corners darkened a little like an old photograph of the fair.
#extension GL_GOOGLE_include_directive : require
#define CARNY_BLOCK_BINDING 16
#include "carnyShared.glsl"
#include "filmShoulder.glsl"
layout(set = 0, binding = 96) uniform texture2D stall;
layout(set = 0, binding = 160) uniform sampler stallLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 light = textureLod(sampler2D(stall, stallLinear), pictureCoordinate, 0.0).rgb;
  const vec2 fromMiddle = (pictureCoordinate - 0.5) * vec2(carnyAspect() / 1.7778, 1.0);
  const float vignette = 1.0 - 0.35 * smoothstep(0.35, 0.85, length(fromMiddle));
  colour = vec4(filmShoulder(light) * vignette, 1.0);
}
