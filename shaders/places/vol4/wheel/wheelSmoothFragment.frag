#version 460
#extension GL_EXT_samplerless_texture_functions : require
// One round of the potter's studio's smoothing: a 5 by 5 a-trous filter at a spacing of header float 12 pixels, each tap
// weighted by how alike its facing and paint guides are to the middle's.
layout(std430, set = 0, binding = 16) readonly buffer WheelSmoothPass { float header[32]; } wheelSmooth;
layout(set = 0, binding = 96) uniform texture2D wheelRead;
layout(set = 0, binding = 97) uniform texture2D wheelFacing;
layout(set = 0, binding = 98) uniform texture2D wheelPaint;
layout(location = 0) out vec4 colour;
void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy), last = textureSize(wheelRead, 0) - 1;
  const int spacing = max(int(wheelSmooth.header[12]), 1);
  const vec4 facing = texelFetch(wheelFacing, at, 0), paint = texelFetch(wheelPaint, at, 0);
  const float taps[3] = float[3](0.375, 0.25, 0.0625);
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) {
      const ivec2 tap = clamp(at + ivec2(x, y) * spacing, ivec2(0), last);
      const vec4 f = texelFetch(wheelFacing, tap, 0), p = texelFetch(wheelPaint, tap, 0);
      const float alike = exp(-8.0 * max(0.0, 1.0 - dot(f.xyz, facing.xyz)) - 4.0 * abs(f.w - facing.w) -
                              60.0 * length(p.rgb - paint.rgb) - 40.0 * abs(p.a - paint.a));
      const float w = taps[abs(x)] * taps[abs(y)] * alike;
      sum += texelFetch(wheelRead, tap, 0) * w;
      weights += w;
    }
  }
  colour = sum / max(weights, 1e-6);
}
