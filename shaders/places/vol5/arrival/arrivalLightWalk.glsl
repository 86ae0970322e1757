// The listed pixels walked: each one's eye ray traced through the crowd and its light worked out in full.
// The dispatch's groups may have been capped, so each thread strides over the list.
#define ARRIVAL_BUFFER_BASE 0
#include "arrivalLight.glsl"

layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(std430, set = 0, binding = 11) readonly buffer ArrivalPixelList { uint words[]; }
pixelList;
layout(std430, set = 0, binding = 12) readonly buffer ArrivalListRoom { uint capacity; }
room;
layout(set = 0, binding = 32) uniform utexture2D seenPicture;
layout(set = 0, binding = 33, r8ui) uniform writeonly uimage2D lightPicture;

void main() {
  const uint listed = min(pixelList.words[0], room.capacity);
  const uint stride = gl_NumWorkGroups.x * gl_WorkGroupSize.x;
  for (uint i = gl_GlobalInvocationID.x; i < listed; i += stride) {
    const uint word = pixelList.words[4u + i];
    const ivec2 pixel = ivec2(word & 0xFFFFu, word >> 16);
    if (texelFetch(seenPicture, pixel, 0).x == 0u) continue;
    const ArrivalSurface surface = arrivalTracedSurface(arrivalPixelRay(vec2(pixel)));
    imageStore(lightPicture, pixel, uvec4(surface.found ? arrivalLightAt(surface) : 128u));
  }
}
