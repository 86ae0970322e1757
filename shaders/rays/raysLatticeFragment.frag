#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The lattice of a film's soft picture, one texel a lattice point (raysSoftLattice.glsl): the mean light of the
// point's four blocks, 64 pixels that the bands traced so far cover (header float 0 the bands traced, float 1 the
// sweep's bands). Points 16 pixels apart, each from 64 pixels, leave a ray or two a pixel no mottle in the blend
// between them; a lattice of every block, each point from its own 16 pixels, showed their noise as lumps of light
// a few pixels across, and each finer lattice the bands completed changed the picture's look.
#include "raysSoftLattice.glsl"
layout(std430, set = 0, binding = 16) readonly buffer RaysLattice { float header[4]; } raysLattice;
layout(set = 0, binding = 96) uniform texture2D raysFilm;
layout(location = 0) out vec4 colour;

vec3 showable(vec3 film) { return clamp(mix(film, vec3(0.0), isnan(film)), vec3(0.0), vec3(60000.0)); }

float luminance(vec3 light) { return dot(light, vec3(0.2126, 0.7152, 0.0722)); }

// The pixel `i` (0 to 63) of the point's four blocks; the film's edge cuts off those of the last points.
ivec2 blockPixel(ivec2 corner, int spacing, int i) {
  return corner + spacing * ivec2((i >> 4) & 1, i >> 5) + ivec2(i & 3, (i >> 2) & 3);
}

void main() {
  const ivec2 size = textureSize(raysFilm, 0);
  const int spacing = raysSoftSpacing(uint(raysLattice.header[0]), uint(raysLattice.header[1]));
  const ivec2 corner = ivec2(gl_FragCoord.xy) * spacing;
  // The rare ray that finds a lamp would, spread over a whole cell, show as a bright blotch: any ray far brighter
  // than the point's own light is held down to sixteen times that light, taken as a mean that weighs each ray down
  // by its brightness, which such a ray hardly moves.
  float weighed = 0.0, weights = 0.0;
  for (int i = 0; i < 64; ++i) {
    const ivec2 at = blockPixel(corner, spacing, i);
    if (any(greaterThanEqual(at, size))) continue;
    const float light = luminance(showable(texelFetch(raysFilm, at, 0).rgb));
    const float weight = 1.0 / (1.0 + light);
    weighed += light * weight;
    weights += weight;
  }
  const float most = 16.0 * weighed / max(weights, 1e-6) + 0.05;
  vec3 sum = vec3(0.0);
  float count = 0.0;
  for (int i = 0; i < 64; ++i) {
    const ivec2 at = blockPixel(corner, spacing, i);
    if (any(greaterThanEqual(at, size))) continue;
    const vec3 ray = showable(texelFetch(raysFilm, at, 0).rgb);
    sum += ray * min(1.0, most / max(luminance(ray), 1e-6));
    count += 1.0;
  }
  colour = vec4(count > 0.0 ? sum / count : vec3(0.0), 1.0);
}
