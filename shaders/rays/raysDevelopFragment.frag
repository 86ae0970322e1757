#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The film developed for display: its colour in linear light as half floats, with what a half float cannot hold
// (not a number, below zero, past its largest value) made showable, and an opaque alpha. A film not fit to show
// yet (header float 0 the bands of its sweep traced, float 1 the sweep's bands, both above 0) is shown soft rather
// than as its raw rays: every pixel is blended from the sixteen nearest points of the soft lattice
// (raysLatticeFragment), so the picture is whole from the first band on and keeps one soft look until the film
// is fit to show.
#include "raysSoftLattice.glsl"
layout(std430, set = 0, binding = 16) readonly buffer RaysDevelop { float header[4]; } raysDevelop;
layout(set = 0, binding = 96) uniform texture2D raysFilm;
layout(set = 0, binding = 97) uniform texture2D raysLattice;
layout(location = 0) out vec4 colour;

vec3 showable(vec3 film) { return clamp(mix(film, vec3(0.0), isnan(film)), vec3(0.0), vec3(60000.0)); }

// The four weights of a uniform cubic B-spline at `f` (0 to 1) between its second and third knots: a blend whose
// slope has no break at the lattice's lines, so the lattice is shown as a soft picture rather than as the
// diamonds and squares that blending the two nearest points leaves.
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
  const int spacing = raysSoftSpacing(traced, bands);
  const ivec2 last = (size - 1) / spacing;
  const vec2 place = (vec2(at) - raysSoftCentre(spacing)) / float(spacing);
  const ivec2 low = ivec2(floor(place));
  const vec2 f = clamp(place - vec2(low), 0.0, 1.0);
  const vec4 across = splineWeights(f.x), down = splineWeights(f.y);
  vec3 light = vec3(0.0);
  for (int j = 0; j < 4; ++j) {
    vec3 row = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
      row += across[i] * texelFetch(raysLattice, clamp(low + ivec2(i - 1, j - 1), ivec2(0), last), 0).rgb;
    }
    light += down[j] * row;
  }
  colour = vec4(light, 1.0);
}
