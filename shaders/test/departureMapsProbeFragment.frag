#version 460
// The still hall's map texels read back for comparing with the processor: each pixel packs the normal its column
// names, as the map passes write it, and unpacks it again as the frame reads it; the packed value goes in alpha.
#extension GL_GOOGLE_include_directive : require
#include "../places/vol5/departure/departureMaps.glsl"
layout(std430, set = 0, binding = 16) readonly buffer ProbeBlock { vec4 normals[8]; } probe;
layout(location = 0) out vec4 colour;
void main() {
  const float packed = departurePackNormal(probe.normals[min(int(gl_FragCoord.x), 7)].xyz);
  colour = vec4(departureUnpackNormal(packed), packed);
}
