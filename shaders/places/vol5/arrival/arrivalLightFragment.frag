#version 460
#extension GL_EXT_samplerless_texture_functions : require
// The light of every pixel: taken from the quarter picture where the four quarter pixels around it saw the
// same surface with nearly the same light, otherwise listed for the walk kernel (never past the list's room).
#extension GL_GOOGLE_include_directive : require
#define ARRIVAL_BLOCK_BINDING 16
#include "arrivalView.glsl"

layout(set = 0, binding = 96) uniform utexture2D seenPicture;
layout(set = 0, binding = 97) uniform utexture2D quarterLight;
layout(std430, set = 0, binding = 27) buffer ArrivalPixelList { uint words[]; }
pixelList;
layout(std430, set = 0, binding = 28) readonly buffer ArrivalListRoom { uint capacity; }
room;
layout(location = 0) out uint light;

const uint kSettleSpread = 28u;

void main() {
  const ivec2 pixel = ivec2(gl_FragCoord.xy);
  const uint seen = texelFetch(seenPicture, pixel, 0).x;
  if (seen == 0u) {
    light = 0u;
    return;
  }
  const ivec2 last = textureSize(quarterLight, 0) - 1;
  const ivec2 base = pixel / 2;
  const vec2 along = vec2(pixel - 2 * base) * 0.5;  // each quarter value was worked out at its top-left pixel
  uint least = 255u, most = 0u;
  float blend = 0.0;
  bool same = true;
  for (int k = 0; k < 4; ++k) {
    const ivec2 corner = ivec2(k & 1, k >> 1);
    const uint q = texelFetch(quarterLight, min(base + corner, last), 0).x;
    same = same && (q >> 8) == seen;
    least = min(least, q & 255u);
    most = max(most, q & 255u);
    const vec2 weight = mix(1.0 - along, along, vec2(corner));
    blend += weight.x * weight.y * float(q & 255u);
  }
  light = uint(blend + 0.5);
  if (same && most - least <= kSettleSpread) return;
  const uint at = atomicAdd(pixelList.words[0], 1u);
  if (at < room.capacity) pixelList.words[4u + at] = uint(pixel.x) | uint(pixel.y) << 16;
}
