#version 460
#extension GL_EXT_samplerless_texture_functions : require
// One round of the pond's smoothing on a device that draws with the processor: a 3 by 3 a-trous filter at a
// spacing of header float 12 pixels, each tap weighted by how alike its facing and paint guides are to the
// middle's. Its five rounds reach half as far as the 5 by 5 filter's for little more than a third of the taps;
// the kept pictures' key does not cover it, since it only shapes what is shown, never what is traced.
layout(std430, set = 0, binding = 16) readonly buffer SkatingSmoothPass { float header[32]; } skatingSmooth;
layout(set = 0, binding = 96) uniform texture2D skatingRead;
layout(set = 0, binding = 97) uniform texture2D skatingFacing;
layout(set = 0, binding = 98) uniform texture2D skatingPaint;
layout(location = 0) out vec4 colour;
void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy), last = textureSize(skatingRead, 0) - 1;
  const int spacing = max(int(skatingSmooth.header[12]), 1);
  const vec4 facing = texelFetch(skatingFacing, at, 0), paint = texelFetch(skatingPaint, at, 0);
  const float taps[2] = float[2](0.5, 0.25);
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const ivec2 tap = clamp(at + ivec2(x, y) * spacing, ivec2(0), last);
      const vec4 f = texelFetch(skatingFacing, tap, 0), p = texelFetch(skatingPaint, tap, 0);
      const float alike = exp(-8.0 * max(0.0, 1.0 - dot(f.xyz, facing.xyz)) - 4.0 * abs(f.w - facing.w) -
                              60.0 * length(p.rgb - paint.rgb) - 40.0 * abs(p.a - paint.a));
      const float w = taps[abs(x)] * taps[abs(y)] * alike;
      sum += texelFetch(skatingRead, tap, 0) * w;
      weights += w;
    }
  }
  colour = sum / max(weights, 1e-6);
}
