#version 460
// Cloud layer A's streaks baked over the window that holds the view: long wisps of high cloud, their density
// from noise drifted by the layer's octave offsets (whole part and fraction apart, so that the drift keeps its
// precision however long the place has run).
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 16, local_size_y = 16) in;
#include "valueNoise.glsl"

// The layer record: height, scale and cover; drift and phase; look values; stretch; octave rows at speed 1
// (4 to 11) and 0.6 (12 to 19).
layout(std430, set = 0, binding = 0) readonly buffer StreakLayer { vec4 rows[20]; } layer;
// The window: lower corner (u, v), width, height.
layout(std430, set = 0, binding = 1) readonly buffer StreakWindow { vec4 window; } bake;
layout(set = 0, binding = 32, r16f) uniform writeonly image2D streaks;

// Noise summed over octaves, each turned and doubled from the last, starting from octave row `first`.
float driftedNoise(vec2 at, int first, int octaves) {
  float sum = 0.0;
  float weight = 0.5;
  float total = 0.0;
  vec2 p = at;
  [[dont_unroll]] for (int k = 0; k < octaves; ++k) {
    const vec4 offset = layer.rows[first + k];
    sum += weight * valueNoise(p + offset.xy + offset.zw);
    total += weight;
    weight *= 0.55;
    p = vec2(1.6 * p.x - 1.2 * p.y, 1.2 * p.x + 1.6 * p.y);
  }
  return sum / total;
}

void main() {
  const ivec2 size = imageSize(streaks);
  const ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(texel, size))) return;
  const vec2 uv = bake.window.xy + (vec2(texel) + 0.5) / vec2(size) * bake.window.zw;
  const float shape = driftedNoise(uv, 4, 6);
  const float patches = driftedNoise(uv * 0.35 + 17.0, 12, 3);
  const float cover = layer.rows[0].z;
  const float softness = layer.rows[0].w;
  const float wisps = smoothstep(cover - softness, cover + softness, shape + 0.35 * (patches - 0.5));
  imageStore(streaks, texel, vec4(wisps * wisps));
}
