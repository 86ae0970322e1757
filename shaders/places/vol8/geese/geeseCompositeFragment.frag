#version 460
// Lays the smoothed geese over the marsh: the resolved picture holds each pixel's colour times its coverage.
#extension GL_GOOGLE_include_directive : require
#define LUM_GEESE_BINDING 16
#include "geeseScene.glsl"

layout(set = 0, binding = 96) uniform texture2D geesePicture;
layout(set = 0, binding = 160) uniform sampler geeseLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec4 seen = texture(sampler2D(geesePicture, geeseLinear), pictureCoordinate);
  if (seen.a < 1e-3) discard;
  colour = vec4(seen.rgb / seen.a, seen.a);
}
