#version 460
// Ink over one rectangle of the picture: a line along every shoe's outline (drawn on the nearer side, so a
// line is one stroke thick) and along the creases where a shoe's surface folds sharply, its width following
// the picture's size.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
#define FEET_BLOCK_BINDING 0
#include "feetShared.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Rect { uvec4 rect; };
layout(set = 0, binding = 32, rgba16f) uniform image2D picture;
layout(set = 0, binding = 33) uniform texture2D normalDepth;
layout(set = 0, binding = 34) uniform utexture2D numbers;

const vec3 kInk = vec3(0.018, 0.012, 0.010);

// How strongly the pixel at `at` is inked against its neighbour `other`.
float edgeAgainst(ivec2 at, ivec2 other, uint number, vec4 here) {
  const ivec2 size = ivec2(feet.drawWidth, feet.drawHeight);
  other = clamp(other, ivec2(0), size - 1);
  const uint otherNumber = texelFetch(numbers, other, 0).r;
  const vec4 there = texelFetch(normalDepth, other, 0);
  if (otherNumber != number) {
    // Only the nearer of the two takes the line, and only where a shoe or the gum is one of them.
    return here.w <= there.w ? 1.0 : 0.0;
  }
  if (number == 0u) return 0.0;
  const float crease = 1.0 - smoothstep(0.35, 0.7, dot(here.xyz, there.xyz));
  const float step = smoothstep(0.02, 0.06, abs(there.w - here.w) / here.w);
  return max(crease * 0.7, step);
}

void main() {
  const uvec2 local = gl_GlobalInvocationID.xy;
  if (local.x >= rect.z - rect.x || local.y >= rect.w - rect.y) return;
  const ivec2 at = ivec2(rect.xy + local);
  const uint number = texelFetch(numbers, at, 0).r;
  const vec4 here = texelFetch(normalDepth, at, 0);
  const int reach = max(1, int(round(0.75 * feet.pixelScale)));
  float edge = 0.0;
  edge = max(edge, edgeAgainst(at, at + ivec2(reach, 0), number, here));
  edge = max(edge, edgeAgainst(at, at - ivec2(reach, 0), number, here));
  edge = max(edge, edgeAgainst(at, at + ivec2(0, reach), number, here));
  edge = max(edge, edgeAgainst(at, at - ivec2(0, reach), number, here));
  if (edge <= 0.0) return;
  const float amount = 1.0 - exp(-feet.ink * edge);
  const vec4 before = imageLoad(picture, at);
  imageStore(picture, at, vec4(mix(before.rgb, kInk, amount), before.a));
}
