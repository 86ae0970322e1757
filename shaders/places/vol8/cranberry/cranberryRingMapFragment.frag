#version 460
// The rings on the water, summed into the ring map: for each water point the rings' height, its slope across
// and along the depth, and how much ring there is. Each ring is one sample of the ripple table, whose rows are
// the ring's radius (0 to 8 m) and whose columns the distance from its crest in ring widths.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#include "cranberryScene.glsl"

layout(set = 0, binding = 96) uniform texture2D ripples;
layout(set = 0, binding = 160) uniform sampler rippleLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 rings;

const float kRingWidth = 0.3;

void main() {
  const vec2 water = waterPointOf(pictureCoordinate);
  vec4 sum = vec4(0.0);
  const int count = ringCount();
  for (int i = 0; i < count; ++i) {
    const vec4 ring = word4(80 + 4 * i);
    const vec2 offset = water - ring.xy;
    const float distance = length(offset);
    const float across = (distance - ring.z) / kRingWidth;
    if (abs(across) >= 3.0 || ring.w <= 0.0) continue;
    const vec2 at = vec2((across / 3.0 + 1.0) * 0.5, ring.z / 8.0);
    const vec3 ripple = texture(sampler2D(ripples, rippleLinear), at).xyz;
    const vec2 outward = offset / max(distance, 1e-4);
    sum += ring.w * vec4(ripple.x, outward * (ripple.y / kRingWidth), ripple.z);
  }
  rings = sum;
}
