#version 460
// Brings the corner the star was drawn into up to the whole screen: words 540 and 541 give the part of the
// target that holds this frame's picture; sampling stays half a texel inside it so nothing of the stale rest
// bleeds in at the edges.
#extension GL_GOOGLE_include_directive : require
#define SUN_BLOCK_BINDING 16
#include "sunBlock.glsl"
layout(set = 0, binding = 96) uniform texture2D corner;
layout(set = 0, binding = 160) uniform sampler cornerLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 size = vec2(textureSize(sampler2D(corner, cornerLinear), 0));
  const vec2 scale = sunCornerScale();
  const vec2 inside = max(scale - 0.5 / size, vec2(0.0));
  const vec2 at = min(pictureCoordinate * scale, inside);
  colour = vec4(texture(sampler2D(corner, cornerLinear), at).rgb, 1.0);
}
