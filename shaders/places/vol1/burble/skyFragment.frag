#version 460
// The sky wherever nothing nearer was drawn, seen along the camera's ray through the point, and the local time
// written faintly high across it when the clock is on.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define BURBLE_BLOCK_BINDING 16
#include "burbleBlock.glsl"
layout(set = 0, binding = 97) uniform texture2D clockPicture;
layout(set = 0, binding = 160) uniform sampler clockLinear;
layout(location = 0) in vec2 screenPoint;
layout(location = 0) out vec4 colour;

float clockInk() {
  if (burble.words[90] < 0.5) return 0.0;
  // Just under the top edge, in the strip of sky the camera's downward look leaves above the water.
  const float high = 0.17;
  const float wide = high * burble.words[91] / burbleAspect();
  const vec2 at = (screenPoint - vec2(-wide * 0.5, 0.975)) / vec2(wide, -high);
  if (any(lessThan(at, vec2(0.0))) || any(greaterThan(at, vec2(1.0)))) return 0.0;
  return textureLod(sampler2D(clockPicture, clockLinear), at, 0.0).r;
}

void main() {
  const float tangent = burbleTanHalfView();
  const vec3 ray = normalize(burbleForward() + screenPoint.x * tangent * burbleAspect() * burbleRight() +
                             screenPoint.y * tangent * burbleUp());
  const vec3 sky = burbleSky(ray) + clockInk() * vec3(0.22, 0.30, 0.42);
  colour = vec4(sky, 1.0);
}
