#version 460
// The crossing each frame: the kept street read back, the walkers near each screen tile (from the tile lists)
// throwing their shadows on it, then their umbrellas, legs and shoes, and the rain over all.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#include "crossingScene.glsl"
#include "crossingFrame.glsl"
layout(std430, set = 0, binding = 17) readonly buffer CrossingTiles { uvec4 tiles[3 * 2560]; } crossingTiles;
layout(set = 0, binding = 97) uniform texture2D crossingGround;
layout(set = 0, binding = 98) uniform texture2D crossingWater;
layout(set = 0, binding = 99) uniform texture2D crossingLighting;
layout(set = 0, binding = 100) uniform texture2D crossingGrain;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

uvec4 tileList(int list) {
  const ivec2 tile = clamp(ivec2(pictureCoordinate * vec2(64.0, 40.0)), ivec2(0), ivec2(63, 39));
  return crossingTiles.tiles[list * 2560 + tile.y * 64 + tile.x];
}

void main() {
  const ivec2 pixel = ivec2(gl_FragCoord.xy);
  const vec4 ground = texelFetch(crossingGround, pixel, 0);
  const vec4 water = texelFetch(crossingWater, pixel, 0);
  const vec4 lighting = texelFetch(crossingLighting, pixel, 0);
  Street s;
  s.colour = ground.rgb;
  s.puddle = ground.a;
  s.reflected = water.rgb;
  s.paint = water.a;
  s.light = lighting.rgb;
  s.grain = texelFetch(crossingGrain, pixel, 0).r;
  const float clock = crossing.view.z;
  const vec3 ray = viewRay(pictureCoordinate);
  const vec2 at = onLevel(ray, 0.0).xy;
  vec3 floorColour = wetGround(s, at, clock);
  const uvec4 shadows = tileList(2);
  float shade = 0.0;
  for (int word = 0; word < 4; ++word) {
    uint bits = shadows[word];
    while (bits != 0u) {
      const int bit = findLSB(bits);
      bits &= bits - 1u;
      shade = max(shade, shadowOf(word * 32 + bit, at));
    }
  }
  floorColour *= 1.0 - 0.75 * shade;
  Figure seen = Figure(vec4(0.0), 1e9);
  const uvec4 figures = tileList(0);
  for (int word = 0; word < 4; ++word) {
    uint bits = figures[word];
    while (bits != 0u) {
      const int bit = findLSB(bits);
      bits &= bits - 1u;
      meetWalker(word * 32 + bit, ray, s.light, seen);
    }
  }
  colour = vec4(finish(floorColour, seen, pictureCoordinate, s.light, clock), 1.0);
}
