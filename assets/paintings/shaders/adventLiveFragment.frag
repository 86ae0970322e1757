#version 460
#extension GL_GOOGLE_include_directive : require
// The calendar's twenty-four doors on the townhouse's front (thing 2), opening in the order the painting's
// variant deals them; behind each open door a little lit scene breathes with the bands and the beat, and snow
// drifts down over the street while the music plays.
#include "festiveLive.glsl"

const int kColumns = 6, kRows = 4;

vec3 niche(int cell, vec2 at) {
  const int kind = (cell + int(liveValue(1))) % 4;
  const float glow = liveValue(4), swell = cell % 2 == 0 ? liveValue(3) : liveValue(7);
  const float scale = kind == 0 ? liveValue(15) : kind == 1 ? liveValue(16) : liveValue(17);
  vec3 warm = vec3(1.0, 0.62, 0.28) * (0.55 + 0.45 * glow) * (1.0 + 0.6 * swell);
  const vec2 p = (at - vec2(0.5 + liveValue(5) * 0.4, 0.2)) / max(scale, 0.2);
  float shape = 0.0;
  if (kind == 0) {  // a candle and its flame
    shape = step(abs(p.x), 0.07) * step(0.0, p.y) * step(p.y, 0.35);
    const float flame = length((p - vec2(0.0, 0.45)) * vec2(1.0, 0.55));
    warm += vec3(1.0, 0.85, 0.5) * smoothstep(0.1, 0.0, flame) * (1.0 + liveValue(12) * 4.0);
  } else if (kind == 1) {  // a fir
    shape = step(abs(p.x), 0.3 * (1.0 - p.y / 0.6)) * step(0.0, p.y) * step(p.y, 0.6);
  } else if (kind == 2) {  // a star that twinkles with the high bands
    const float a = atan(p.y - 0.35, p.x), r = length(p - vec2(0.0, 0.35));
    shape = step(r, 0.12 + 0.08 * cos(5.0 * a + liveValue(9)));
    warm += vec3(1.0, 0.95, 0.7) * liveValue(10) * 4.0 * shape;
  } else {  // a bell on its bow
    shape = step(length((p - vec2(0.0, 0.25)) * vec2(1.0, 1.3)), 0.2);
  }
  const vec3 figure = kind == 1 ? vec3(0.1, 0.35, 0.15) : kind == 3 ? vec3(0.85, 0.65, 0.2) : vec3(0.95, 0.9, 0.8);
  return mix(warm * (0.6 + 0.4 * (1.0 - at.y)), figure * (0.4 + 0.6 * glow), shape * 0.85);
}

vec3 door(int cell, vec2 at) {
  const vec3 paint = cell % 3 == 0 ? vec3(0.42, 0.06, 0.05) : cell % 3 == 1 ? vec3(0.07, 0.22, 0.1) : vec3(0.1, 0.12, 0.3);
  const vec2 edge = min(at, 1.0 - at);
  const float frame = step(min(edge.x, edge.y), 0.08);
  const float number = step(length(at - vec2(0.5, 0.55)), 0.16);
  return mix(mix(paint, paint * 1.4, frame), vec3(0.78, 0.6, 0.22), number) * 0.45;
}

void main() {
  const vec3 size = thingSize(2);
  const vec3 met = frontMet(2, size.z * 0.5 + 0.01);
  if (met.z > 0.0) {
    const vec2 lows = vec2(-0.42 * size.x, 0.9), highs = vec2(0.42 * size.x, size.y - 0.5);
    const vec2 grid = (met.xy - lows) / (highs - lows) * vec2(kColumns, kRows);
    const vec2 cellAt = floor(grid);
    if (all(greaterThanEqual(cellAt, vec2(0.0))) && cellAt.x < float(kColumns) && cellAt.y < float(kRows)) {
      const vec2 inCell = fract(grid);
      const vec2 at = (inCell - vec2(0.15, 0.12)) / vec2(0.7, 0.76);
      if (all(greaterThanEqual(at, vec2(0.0))) && all(lessThanEqual(at, vec2(1.0)))) {
        const int cell = int(cellAt.y) * kColumns + int(cellAt.x);
        // The doors open in the variant's order: the k-th to open is cell (7 k + variant) modulo 24.
        const int order = ((cell - int(liveValue(1))) % 24 + 24) * 7 % 24;
        const float open = clamp(liveValue(0) * 25.0 - float(order), 0.0, 1.0);
        const float panel = 1.0 - 0.85 * open;
        colour = vec4(at.x < panel ? door(cell, vec2(at.x / panel, 1.0 - at.y)) : niche(cell, vec2(at.x, at.y)), 1.0);
        return;
      }
    }
  }
  float bright = 0.0;
  if (liveValue(14) > 0.01 && festiveFlake(liveValue(13), 0.12 * liveValue(14), 0.1 * sin(liveValue(13) * 0.3), bright)) {
    colour = vec4(vec3(0.8, 0.84, 0.95) * bright, 1.0);
    return;
  }
  discard;
}
