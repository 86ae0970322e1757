#version 460
#extension GL_EXT_samplerless_texture_functions : require
// One round of the Filling Station's smoothing: a 5 by 5 a-trous filter at a spacing of header float 12 pixels, each tap
// weighted by how alike its facing and paint guides are to the middle's. The open sky seen straight on is left as
// traced: it carries no grain to even out, and its taps, cut off where the guides part at the diner and the canopy,
// would lift or sink its smooth glow by as much as it changes over the spacing, in bands that follow their outlines.
layout(std430, set = 0, binding = 16) readonly buffer StationSmoothPass { float header[32]; } stationSmooth;
layout(set = 0, binding = 96) uniform texture2D stationRead;
layout(set = 0, binding = 97) uniform texture2D stationFacing;
layout(set = 0, binding = 98) uniform texture2D stationPaint;
layout(location = 0) out vec4 colour;
// The guides of a pixel whose every point sees the sky itself: no surface, and no kind (a puddle mirroring the sky
// carries the mirror's kind).
bool openSky(vec4 facing, vec4 paint) {
  return facing.w >= 99.999 && dot(facing.xyz, facing.xyz) == 0.0 && paint.a == 0.0;
}

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy), last = textureSize(stationRead, 0) - 1;
  const int spacing = max(int(stationSmooth.header[12]), 1);
  const vec4 facing = texelFetch(stationFacing, at, 0), paint = texelFetch(stationPaint, at, 0);
  if (openSky(facing, paint)) {
    colour = texelFetch(stationRead, at, 0);
    return;
  }
  const float taps[3] = float[3](0.375, 0.25, 0.0625);
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) {
      const ivec2 tap = clamp(at + ivec2(x, y) * spacing, ivec2(0), last);
      const vec4 f = texelFetch(stationFacing, tap, 0), p = texelFetch(stationPaint, tap, 0);
      const float alike = exp(-8.0 * max(0.0, 1.0 - dot(f.xyz, facing.xyz)) - 4.0 * abs(f.w - facing.w) -
                              60.0 * length(p.rgb - paint.rgb) - 40.0 * abs(p.a - paint.a));
      const float w = taps[abs(x)] * taps[abs(y)] * alike;
      sum += texelFetch(stationRead, tap, 0) * w;
      weights += w;
    }
  }
  colour = sum / max(weights, 1e-6);
}
