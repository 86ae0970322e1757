#version 460
// A sheet's sand over a region of its world columns: the first picture holds the height and its slopes and how
// damp the sand is; the second the sand's colour (pale quartz, the wrack line's weed, sea oats on the dunes)
// and where shell fragments lie.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "sandriftShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer SceneBlock { SandScene scene; };
#include "sandriftSheet.glsl"
layout(set = 0, binding = 32, rgba16f) uniform writeonly image2D sandA;
layout(set = 0, binding = 33, rgba8) uniform writeonly image2D sandB;

vec4 sandColour(vec2 p, float cell) {
  const float tone = noise2(p * 1.7, 0x544F4E45u);
  vec3 colour = mix(vec3(0.76, 0.69, 0.56), vec3(0.86, 0.79, 0.65), tone);
  // The wrack line: weed the last high tide left, in clumps along the shore.
  const float wrack = exp(-pow((p.y - 2.75 - 0.35 * noise2(p * vec2(0.4, 0.0), 0x5752414Bu)) / 0.3, 2.0));
  const float clumps = smoothstep(0.6, 0.8, noise2(p * vec2(9.0, 11.0), 0x5745454Du)) *
                       smoothstep(0.35, 0.6, noise2(p * 1.3, 0x57524B32u));
  colour = mix(colour, vec3(0.30, 0.25, 0.17), 0.8 * wrack * clumps);
  // Sea oats and beach grass on the dunes.
  const float dune = smoothstep(-6.0, -11.0, p.y);
  const float grass = smoothstep(0.5, 0.7, noise2(p * 0.6, 0x4F415453u) + 0.2 * noise2(p * 5.0, 0x424C4445u));
  colour = mix(colour, vec3(0.30, 0.33, 0.21), dune * grass);
  // Shell fragments, a few in every square metre, only where a texel is small enough to hold one.
  const ivec2 bit = ivec2(floor(p / 0.012));
  const float shell = step(0.993, sandHash2(bit, 0x5348454Cu)) * smoothstep(0.008, 0.004, cell) * (1.0 - dune);
  colour = mix(colour, vec3(0.93, 0.88, 0.84), shell);
  return vec4(colour, shell);
}

void main() {
  const uvec3 id = gl_GlobalInvocationID;
  if (any(greaterThanEqual(id, grid.xyz))) return;
  ivec2 worldTexel;
  if (!regionTexel(id, worldTexel)) return;
  const vec2 p = texelPoint(worldTexel);
  const vec3 h = beachHeight(p, sheet.cell, scene);
  const float damp = clamp(smoothstep(1.6, 3.9, p.y) + 0.25 * (noise2(p * 0.8, 0x44414D50u) - 0.5), 0.0, 1.0);
  const ivec2 at = pictureTexel(worldTexel);
  imageStore(sandA, at, vec4(h, damp));
  imageStore(sandB, at, sandColour(p, sheet.cell));
}
