#version 460
// The motion trail: the new scene laid over the previous trail, which keeps about half its picture each frame.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define BURBLE_BLOCK_BINDING 16
#include "burbleBlock.glsl"
layout(set = 0, binding = 96) uniform texture2D scene;
layout(set = 0, binding = 97) uniform texture2D previous;
layout(set = 0, binding = 160) uniform sampler trailLinear;
layout(location = 0) in vec2 screenPoint;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 at = gl_FragCoord.xy / vec2(textureSize(sampler2D(scene, trailLinear), 0));
  const vec4 now = textureLod(sampler2D(scene, trailLinear), at, 0.0);
  const vec4 before = textureLod(sampler2D(previous, trailLinear), at, 0.0);
  colour = vec4(mix(now.rgb, max(before.rgb, now.rgb * 0.6), burble.words[89]), 1.0);
}
