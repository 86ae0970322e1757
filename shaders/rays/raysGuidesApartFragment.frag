#version 460
#extension GL_EXT_samplerless_texture_functions : require
// The smoothing's two guides, facing and paint, parted from the one picture a trace fragment draws them both into:
// each of its full floats holds the bits of two of the guides' half floats, facing x and y, facing z and w, paint
// x and y, paint z and w, the first of each pair in the low bits.
layout(set = 0, binding = 96) uniform texture2D raysPackedGuides;
layout(location = 0) out vec4 facing;
layout(location = 1) out vec4 paint;
void main() {
  const uvec4 packed = floatBitsToUint(texelFetch(raysPackedGuides, ivec2(gl_FragCoord.xy), 0));
  facing = vec4(unpackHalf2x16(packed.x), unpackHalf2x16(packed.y));
  paint = vec4(unpackHalf2x16(packed.z), unpackHalf2x16(packed.w));
}
