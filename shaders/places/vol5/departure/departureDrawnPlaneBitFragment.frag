#version 460
#extension GL_EXT_samplerless_texture_functions : require
// One bit of each pixel's mirror plane into the stencil: the pixels whose plane index + 1 has the bit set are
// kept, and the draw's stencil state writes that bit alone.
layout(std430, set = 0, binding = 16) readonly buffer DeparturePlaneBit { uint bit; } planeBit;
layout(set = 0, binding = 96) uniform utexture2D planeIndex;
void main() {
  if (((texelFetch(planeIndex, ivec2(gl_FragCoord.xy), 0).r >> planeBit.bit) & 1u) == 0u) discard;
}
