#version 460
#extension GL_EXT_samplerless_texture_functions : require
// One round of the hall's smoothing: taps on a 5 by 5 lattice spread by header float 12 pixels, each weighted by
// the lattice's B-spline and by how near its surface lies to the middle's in way, distance and material.
layout(std430, set = 0, binding = 16) readonly buffer DepartureSmoothPass { float header[32]; } departureSmooth;
layout(set = 0, binding = 96) uniform texture2D roundIn;
layout(set = 0, binding = 97) uniform texture2D facingGuide;
layout(set = 0, binding = 98) uniform texture2D paintGuide;
layout(location = 0) out vec4 colour;

float spline(int k) { return k == 0 ? 0.375 : (abs(k) == 1 ? 0.25 : 0.0625); }

void main() {
  const ivec2 middle = ivec2(gl_FragCoord.xy);
  const ivec2 edge = textureSize(roundIn, 0) - 1;
  const int spread = max(int(departureSmooth.header[12]), 1);
  const vec4 middleFacing = texelFetch(facingGuide, middle, 0);
  const vec4 middlePaint = texelFetch(paintGuide, middle, 0);
  vec4 gathered = vec4(0.0);
  float total = 0.0;
  for (int k = 0; k < 25; ++k) {
    const ivec2 offset = ivec2(k % 5 - 2, k / 5 - 2);
    const ivec2 at = clamp(middle + offset * spread, ivec2(0), edge);
    const vec4 facing = texelFetch(facingGuide, at, 0);
    const vec4 paint = texelFetch(paintGuide, at, 0);
    const float way = max(0.0, dot(facing.xyz, middleFacing.xyz));
    const float near = abs(facing.w - middleFacing.w);
    const float sameMaterial = abs(paint.a - middlePaint.a) < 0.01 ? 1.0 : 0.0;
    const float weight = spline(offset.x) * spline(offset.y) * pow(way, 16.0) * exp(-5.0 * near) * sameMaterial;
    gathered += weight * texelFetch(roundIn, at, 0);
    total += weight;
  }
  colour = total > 1e-6 ? gathered / total : texelFetch(roundIn, middle, 0);
}
