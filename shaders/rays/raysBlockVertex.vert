#version 460
#extension GL_GOOGLE_include_directive : require
// One 4 by 4 block of the film a instance, drawn as two triangles of six corners, for a pass of rays that traces
// one band of a sweep: the blocks of the band are those raysSweepOrder gives it, so each band spreads over the
// whole film and the bands traced so far cover it evenly; the other blocks fall outside the target. Header
// floats: 6, 7 the film's size, 8 the bands of the sweep (m), 10 this band's index.
// Corners 6 to 8 are instead the one triangle that covers the whole film, for a pass that traces a sweep whole:
// one pipeline then serves sweeps and bands, and the trace code, the costliest a place has, is compiled once.
#include "raysSweepOrder.glsl"
layout(std430, set = 0, binding = 0) readonly buffer RaysPass { float header[32]; } raysPass;
layout(location = 0) out vec2 pictureCoordinate;
void main() {
  if (gl_VertexIndex >= 6) {
    const int at = gl_VertexIndex - 6;
    const vec2 corner = vec2((at << 1) & 2, at & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    pictureCoordinate = vec2(corner.x, 1.0 - corner.y);
    return;
  }
  const vec2 size = vec2(raysPass.header[6], raysPass.header[7]);
  const uint bands = max(uint(raysPass.header[8]), 1u);
  const uint band = uint(raysPass.header[10]);
  const uint across = (uint(size.x) + 3u) / 4u;
  const uint block = uint(gl_InstanceIndex);
  if (raysBlockBand(uvec2(block % across, block / across), bands) != band % bands) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    pictureCoordinate = vec2(0.0);
    return;
  }
  // The corners of the block's two triangles, each as (x, y) in bits 0 and 1.
  const int corners[6] = int[6](0, 1, 2, 2, 1, 3);
  const int at = corners[gl_VertexIndex % 6];
  const vec2 corner = vec2(at & 1, (at >> 1) & 1);
  const vec2 pixel = min((vec2(block % across, block / across) + corner) * 4.0, size);
  pictureCoordinate = pixel / size;
  gl_Position = vec4(pictureCoordinate.x * 2.0 - 1.0, 1.0 - pictureCoordinate.y * 2.0, 0.0, 1.0);
}
