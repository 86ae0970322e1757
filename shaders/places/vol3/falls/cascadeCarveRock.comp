#version 460
// Carves the rock's tile once: sandstone crossed by cracks and weathered grey in patches, in red, green and blue;
// in alpha its strata, which the rock's faces band it with and the floor, the top of one bed, leaves out.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
#include "cascade.glsl"
layout(set = 0, binding = 32, rgba16f) uniform writeonly image2D rockTile;

void main() {
  const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(texel, imageSize(rockTile)))) return;
  const vec2 p = vec2(texel) / 1024.0;
  // The tile repeats, so every pattern wraps on whole periods.
  const float strata = cascadeFbm(vec2(p.x * 4.0, p.y * 28.0 + 3.0 * cascadeFbm(p * 4.0)));
  const float grain = cascadeNoise(p * 256.0);
  const float crack = smoothstep(0.035, 0.0, abs(cascadeFbm(p * 8.0 + 11.0) - 0.5));
  vec3 stone = mix(cascadeSandstone, vec3(0.22, 0.22, 0.21), smoothstep(0.55, 0.8, cascadeFbm(p * 6.0 + 4.0)));
  stone *= 0.85 + 0.3 * grain;
  stone *= 1.0 - 0.6 * crack;
  imageStore(rockTile, texel, vec4(stone, strata));
}
