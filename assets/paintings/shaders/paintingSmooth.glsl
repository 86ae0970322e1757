// One round of a painting's smoothing: a 3 by 3 a-trous filter at a spacing of header float 12 pixels; five
// rounds reach 31 pixels each way at a third of the taps of a 5 by 5 filter, which software graphics feel. A
// tap counts as much as its facing and paint guides are like the middle's, and as its brightness lies within
// the middle's noise, so that shadows and the edges of lit patches keep their shape while flat noise is evened
// out.
// The noise travels in alpha: the first round reads the film's mean of squares over header float 13 rays a
// pixel, and where a pixel has too few rays to tell its own spread, takes the spread of its neighbours; each
// round after it reads the spread the round before left.
#extension GL_EXT_samplerless_texture_functions : require
layout(std430, set = 0, binding = 16) readonly buffer SmoothPass { float header[32]; } smoothPass;
layout(set = 0, binding = 96) uniform texture2D smoothRead;
layout(set = 0, binding = 97) uniform texture2D smoothFacing;
layout(set = 0, binding = 98) uniform texture2D smoothPaint;
layout(location = 0) out vec4 colour;

float smoothLuminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// The spread of a pixel's mean brightness.
float smoothSpread(vec4 texel, bool firstRound, float rays) {
  if (!firstRound) return texel.a;
  const float l = smoothLuminance(texel.rgb);
  return max(texel.a - l * l, 0.0) / max(rays, 1.0);
}

// The spread of the means of the 3 by 3 pixels about `at`.
float neighboursSpread(ivec2 at, ivec2 last) {
  float sum = 0.0, squares = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const float l = smoothLuminance(texelFetch(smoothRead, clamp(at + ivec2(x, y), ivec2(0), last), 0).rgb);
      sum += l, squares += l * l;
    }
  }
  return max(squares / 9.0 - (sum / 9.0) * (sum / 9.0), 0.0);
}

void smoothRound() {
  const ivec2 at = ivec2(gl_FragCoord.xy), last = textureSize(smoothRead, 0) - 1;
  const int spacing = max(int(smoothPass.header[12]), 1);
  const bool firstRound = spacing == 1;
  const float rays = smoothPass.header[13];
  const vec4 middle = texelFetch(smoothRead, at, 0);
  const vec4 facing = texelFetch(smoothFacing, at, 0), paint = texelFetch(smoothPaint, at, 0);
  const float brightness = smoothLuminance(middle.rgb);
  float middleSpread = smoothSpread(middle, firstRound, rays);
  if (firstRound) middleSpread = mix(neighboursSpread(at, last), middleSpread, clamp((rays - 1.0) / 7.0, 0.0, 1.0));
  // The spread carried from round to round counts the pixels a round evened as if their noise were apart; the
  // blotches left after a few rounds are as wide as the rounds' spacing, so the tolerance widens with it.
  const float widening = sqrt(float(spacing));
  const float depthTolerance = 0.03 * facing.w * float(spacing) + 1e-3;
  const float taps[2] = float[2](0.5, 0.25);
  vec3 sum = vec3(0.0);
  float weights = 0.0, spread = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const ivec2 tap = clamp(at + ivec2(x, y) * spacing, ivec2(0), last);
      const vec4 read = texelFetch(smoothRead, tap, 0);
      const vec4 f = texelFetch(smoothFacing, tap, 0), p = texelFetch(smoothPaint, tap, 0);
      const float tapSpread = tap == at ? middleSpread : smoothSpread(read, firstRound, rays);
      const float tapBrightness = smoothLuminance(read.rgb);
      // Alike both ways: a bright grain and its dark neighbour take each other in as much, so no light is lost.
      const float tolerance =
          (4.0 * sqrt(max(middleSpread, tapSpread)) + 0.002 + 0.02 * max(brightness, tapBrightness)) * widening;
      const float unlike = 4.0 * length(f.xyz - facing.xyz) + abs(f.w - facing.w) / depthTolerance +
                           8.0 * length(p.rgb - paint.rgb) + abs(tapBrightness - brightness) / tolerance;
      const float w = taps[abs(x)] * taps[abs(y)] * exp(-unlike);
      sum += read.rgb * w;
      spread += tapSpread * w * w;
      weights += w;
    }
  }
  const float total = max(weights, 1e-6);
  colour = vec4(sum / total, spread / (total * total));
}
