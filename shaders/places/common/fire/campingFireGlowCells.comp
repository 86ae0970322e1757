#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "campingFireLight.glsl"
// One thread a block of 4 x 4 x 4 cells: the light its cells send out, summed, in the units the places read
// (a campfire burning steadily measures about 0.0014 on the mean of its blocks).
layout(std430, set = 0, binding = 0) writeonly buffer Glow { float glow[]; };
layout(std430, set = 0, binding = 1) readonly buffer GlowGrid { uvec4 blocks; };
layout(set = 0, binding = 32) uniform texture3D scalars;
layout(set = 0, binding = 160) uniform sampler linearClamp;

// The fire's brightness as made, and the scale that brings a block's sum to the places' units.
const float kGlowScale = 1.0 / 28.0;

void main() {
  const uvec3 b = gl_GlobalInvocationID;
  if (any(greaterThanEqual(b, blocks.xyz))) return;
  const ivec3 size = textureSize(scalars, 0);
  float sum = 0.0;
  for (int k = 0; k < 64; ++k) {
    const ivec3 c = ivec3(4 * b) + ivec3(k & 3, (k >> 2) & 3, k >> 4);
    if (any(greaterThanEqual(c, size))) continue;
    sum += flameLight(texelFetch(sampler3D(scalars, linearClamp), c, 0));
  }
  glow[b.x + blocks.x * (b.y + blocks.y * b.z)] = sum * kGlowScale;
}
