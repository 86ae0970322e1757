#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The film developed for display: its colour in linear light as half floats, with what a half float cannot hold
// (not a number, below zero, past its largest value) made showable, and an opaque alpha. A film not fit to show
// yet (header float 0 the bands of its sweep traced, float 1 the sweep's bands, both above 0) is shown soft rather
// than as its raw rays: every pixel is blended from the sixteen nearest blocks of the widest lattice the bands
// traced so far cover, so the picture is whole from the first band on, and grows finer with each lattice the bands
// complete. Once they are all traced it stays at a lattice of every second block, each point of it now taking its
// light from its whole cell: a lattice of every block, at a ray or two a pixel, showed its sixteen rays' noise as
// a mottle a few pixels across.
#include "raysSweepOrder.glsl"
layout(std430, set = 0, binding = 16) readonly buffer RaysDevelop { float header[4]; } raysDevelop;
layout(set = 0, binding = 96) uniform texture2D raysFilm;
layout(location = 0) out vec4 colour;

vec3 showable(vec3 film) { return clamp(mix(film, vec3(0.0), isnan(film)), vec3(0.0), vec3(60000.0)); }

float luminance(vec3 light) { return dot(light, vec3(0.2126, 0.7152, 0.0722)); }

// Where a lattice point takes its sixteen pixels, as offsets within its cell of `spacing` pixels: during the first
// sweep only the cell's first block is traced, so its four by four pixels; once the sweep is whole, four a row and
// column spread over the cell (0, 2, 5 and 7 of 8), whose middle is the cell's middle.
ivec2 latticeSample(int i, bool wholeCell) {
  const ivec2 step = ivec2(i & 3, i >> 2);
  return wholeCell ? 2 * step + step / 2 : step;
}

// The light of lattice point `at`, whose spacing is `spacing` pixels: the mean of its sixteen pixels, with any ray
// far brighter than the point's own light held down to four times that light. A pixel holds a ray or two, and the
// rare ray that finds a lamp would, spread over a whole lattice cell, show as a bright blotch. The point's own light
// for that is a mean that weighs each ray down by its brightness, which such a ray hardly moves.
vec3 latticeLight(ivec2 at, int spacing, bool wholeCell, ivec2 size) {
  const ivec2 corner = at * spacing;
  vec3 rays[16];
  float weighed = 0.0, weights = 0.0;
  for (int i = 0; i < 16; ++i) {
    rays[i] = showable(texelFetch(raysFilm, min(corner + latticeSample(i, wholeCell), size - 1), 0).rgb);
    const float weight = 1.0 / (1.0 + luminance(rays[i]));
    weighed += luminance(rays[i]) * weight;
    weights += weight;
  }
  const float most = 4.0 * weighed / weights + 0.05;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 16; ++i) sum += rays[i] * min(1.0, most / max(luminance(rays[i]), 1e-6));
  return sum / 16.0;
}

// The four weights of a uniform cubic B-spline at `f` (0 to 1) between its second and third knots: a blend whose
// slope has no break at the lattice's lines, so a coarse lattice is shown as a soft picture rather than as the
// diamonds and squares that blending the two nearest blocks leaves.
vec4 splineWeights(float f) {
  const float g = 1.0 - f;
  return vec4(g * g * g, 4.0 - 6.0 * f * f + 3.0 * f * f * f, 4.0 - 6.0 * g * g + 3.0 * g * g * g, f * f * f) / 6.0;
}

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  const uint traced = uint(raysDevelop.header[0]), bands = uint(raysDevelop.header[1]);
  if (traced == 0u || bands == 0u) {
    colour = vec4(showable(texelFetch(raysFilm, at, 0).rgb), 1.0);
    return;
  }
  const ivec2 size = textureSize(raysFilm, 0);
  const bool wholeCell = traced >= bands;
  const int spacing = wholeCell ? 8 : 4 * int(raysTracedLattice(traced, bands));
  const ivec2 last = (size - 1) / spacing;
  const vec2 place = (vec2(at) - (wholeCell ? 3.5 : 1.5)) / float(spacing);
  const ivec2 low = ivec2(floor(place));
  const vec2 f = clamp(place - vec2(low), 0.0, 1.0);
  const vec4 across = splineWeights(f.x), down = splineWeights(f.y);
  vec3 light = vec3(0.0);
  for (int j = 0; j < 4; ++j) {
    vec3 row = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
      row += across[i] * latticeLight(clamp(low + ivec2(i - 1, j - 1), ivec2(0), last), spacing, wholeCell, size);
    }
    light += down[j] * row;
  }
  colour = vec4(light, 1.0);
}
