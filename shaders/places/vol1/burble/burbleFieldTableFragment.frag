#version 460
// The height field with each ring's shape read from the ripple table: rows are ages 0 to 8, columns offsets
// from the crest of −3 to 3 ring widths.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define BURBLE_BLOCK_BINDING 16
#include "burbleBlock.glsl"
#include "burbleFieldShared.glsl"
layout(set = 0, binding = 96) uniform texture2D rippleTable;
layout(set = 0, binding = 160) uniform sampler tableLinear;

vec3 burbleRingShape(float age, float tau) {
  return textureLod(sampler2D(rippleTable, tableLinear), vec2((tau + 3.0) / 6.0, age / 8.0), 0.0).xyz;
}
