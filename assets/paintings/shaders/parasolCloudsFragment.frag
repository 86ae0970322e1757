#version 460
#extension GL_GOOGLE_include_directive : require
// The parasol's drifting clouds: the kept cloud field (one density a cell, wrapping across) slid along by the
// drift (value 1), stirred by the swirl (value 4) as the slow swell (value 6) grows, and thickened while a gust
// (values 9 and 10) blows through.
#include "paintingLive.glsl"

layout(std430, set = 0, binding = 19) readonly buffer Clouds { float density[]; } clouds;

const float kTwoPi = 6.2831853;

// The field's density at a point of the picture (x wrapping, y clamped), between its four nearest cells.
float fieldAt(vec2 at) {
  const uvec2 grid = uvec2(liveSize()) * uvec2(120u, 75u) / uvec2(1920u, 1200u);
  if (grid.x < 2u || grid.y < 2u || uint(clouds.density.length()) < grid.x * grid.y) return 0.0;
  const float rows = float(grid.y);
  const vec2 cell = vec2(fract(at.x) * float(grid.x) - 0.5, clamp(at.y * rows - 0.5, 0.0, rows - 1.001));
  const float x0 = floor(cell.x), fx = cell.x - x0;
  const uint a = uint(mod(x0, float(grid.x))), b = (a + 1u) % grid.x, row = uint(cell.y) * grid.x;
  const float fy = fract(cell.y);
  const float d = mix(mix(clouds.density[row + a], clouds.density[row + b], fx),
                      mix(clouds.density[row + grid.x + a], clouds.density[row + grid.x + b], fx), fy);
  return isnan(d) || isinf(d) ? 0.0 : clamp(d, 0.0, 1.0);
}

void main() {
  const vec2 at = pictureCoordinate;
  const float swell = clamp(liveValue(6), 0.0, 1.0), swirl = liveValue(4);
  const vec2 stir = 0.012 * swell * vec2(sin(swirl + at.y * 9.0), 0.5 * cos(0.7 * swirl + at.x * 7.0));
  const vec2 from = vec2(at.x + liveValue(1) / 1920.0, at.y) + stir;
  float density = fieldAt(from);
  const float gust = liveValue(10) > 0.0 && liveValue(9) < 1.0 ? sin(3.1415927 * clamp(liveValue(9), 0.0, 1.0)) : 0.0;
  density = clamp(density * (1.0 + 0.45 * gust), 0.0, 1.0);
  // Only the sky holds them: they thin out to nothing as the eye's view comes down to the horizon.
  const float sky = smoothstep(0.0, 0.06, viewThrough(at).y);
  const float cover = smoothstep(0.18, 0.75, density) * 0.9 * sky;
  if (cover < 0.01) discard;
  // Lit from above: a cloud's lower, thicker side is greyer.
  const float below = fieldAt(from + vec2(0.0, -0.02));
  const vec3 lit = mix(vec3(0.98, 0.97, 0.94), vec3(0.7, 0.73, 0.8), clamp(density - below + 0.3, 0.0, 1.0) * 0.6);
  colour = vec4(lit * cover, cover);
}
