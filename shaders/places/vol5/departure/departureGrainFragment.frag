#version 460
#extension GL_EXT_samplerless_texture_functions : require
// How much grain an eye's film still holds: each of the 16 by 9 fragments looks at its tile of the film, where each
// pixel keeps its mean light and the mean of its squared luminance, and takes the standard error of the pixel's
// mean after the eye's rays a pixel, in levels of 255 as the screen's roll-off shows it. The counts go into the
// eye's buffer: pixels showing grain (above half a level), pixels looked at, the most grain in thousandths of a
// level, a word not used, then pixels over 1, 2, 4 and 8 levels.
layout(std430, set = 0, binding = 16) readonly buffer DepartureGrainLook { vec4 values; } departureGrain;
layout(std430, set = 0, binding = 17) buffer DepartureGrainCounts { uint counts[8]; } grainCounts;
layout(set = 0, binding = 96) uniform texture2D eyePicture;  // the eye's film
layout(location = 0) out vec4 colour;

float grainAt(ivec2 at, float rays) {
  const vec4 film = texelFetch(eyePicture, at, 0);
  const float luminance = max(dot(film.rgb, vec3(0.2126, 0.7152, 0.0722)), 0.0);
  const float spread = sqrt(max(film.w - luminance * luminance, 0.0) / rays);
  return 255.0 * spread / ((1.0 + luminance) * (1.0 + luminance));
}

void main() {
  const ivec2 size = textureSize(eyePicture, 0);
  const float rays = max(departureGrain.values.x, 1.0);
  const ivec2 tiles = ivec2(departureGrain.values.yz);
  const ivec2 tile = ivec2(gl_FragCoord.xy);
  const ivec2 from = size * tile / tiles, to = size * (tile + 1) / tiles;
  uint grainy = 0u, looked = 0u, most = 0u;
  uvec4 over = uvec4(0u);
  for (int y = from.y; y < to.y; ++y) {
    for (int x = from.x; x < to.x; ++x) {
      const float grain = grainAt(ivec2(x, y), rays);
      looked += 1u;
      grainy += grain > 0.5 ? 1u : 0u;
      most = max(most, uint(min(grain, 4.0e6) * 1000.0));
      over += uvec4(greaterThan(vec4(grain), vec4(1.0, 2.0, 4.0, 8.0)));
    }
  }
  atomicAdd(grainCounts.counts[0], grainy);
  atomicAdd(grainCounts.counts[1], looked);
  atomicMax(grainCounts.counts[2], most);
  for (int level = 0; level < 4; ++level) atomicAdd(grainCounts.counts[4 + level], over[level]);
  colour = vec4(float(grainy), float(looked), 0.0, 1.0);
}
