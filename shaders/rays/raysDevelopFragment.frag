#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The film developed for display: its colour in linear light as half floats, with what a half float cannot hold
// (not a number, below zero, past its largest value) made showable, and an opaque alpha. While a film's first
// sweep is under way (header float 0 the bands traced, float 1 the bands of the sweep), every pixel is blended
// from the four nearest blocks of the widest lattice the bands traced so far cover, so the picture is whole, only
// coarse, from the first band on, and grows finer with each lattice the bands complete.
#include "raysSweepOrder.glsl"
layout(std430, set = 0, binding = 16) readonly buffer RaysDevelop { float header[4]; } raysDevelop;
layout(set = 0, binding = 96) uniform texture2D raysFilm;
layout(location = 0) out vec4 colour;

vec3 showable(vec3 film) { return clamp(mix(film, vec3(0.0), isnan(film)), vec3(0.0), vec3(60000.0)); }

// The mean of the four middle pixels of lattice block `at`, whose spacing is `spacing` pixels: a block's single
// rays are noisy, and four of them show its light rather than one ray's luck.
vec3 latticeLight(ivec2 at, int spacing, ivec2 size) {
  const ivec2 corner = at * spacing;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    sum += showable(texelFetch(raysFilm, min(corner + ivec2(1 + (i & 1), 1 + (i >> 1)), size - 1), 0).rgb);
  }
  return sum * 0.25;
}

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  const uint traced = uint(raysDevelop.header[0]), bands = uint(raysDevelop.header[1]);
  if (traced == 0u || traced >= bands) {
    colour = vec4(showable(texelFetch(raysFilm, at, 0).rgb), 1.0);
    return;
  }
  const ivec2 size = textureSize(raysFilm, 0);
  const int spacing = 4 * int(raysTracedLattice(traced, bands));
  const ivec2 last = (size - 1) / spacing;
  const vec2 place = (vec2(at) - 1.5) / float(spacing);
  const ivec2 low = clamp(ivec2(floor(place)), ivec2(0), last);
  const ivec2 high = min(low + 1, last);
  const vec2 f = clamp(place - vec2(low), 0.0, 1.0);
  const vec3 top = mix(latticeLight(low, spacing, size), latticeLight(ivec2(high.x, low.y), spacing, size), f.x);
  const vec3 bottom = mix(latticeLight(ivec2(low.x, high.y), spacing, size), latticeLight(high, spacing, size), f.x);
  colour = vec4(mix(top, bottom, f.y), 1.0);
}
