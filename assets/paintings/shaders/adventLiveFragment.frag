#version 460
#extension GL_GOOGLE_include_directive : require
// The calendar's twenty-four doors on the townhouse's front (thing 2), opening in the order the painting's
// variant deals them onto the lit niches the traced picture holds behind them; a candle's flame and a star's rays
// in those niches breathe with the bands and the beat, and snow drifts down over the street while the music plays.
#include "festiveLive.glsl"

const int kColumns = 6, kRows = 4;

// Over the little lit scene behind an open door (the traced picture's own, the kind its cell gives it): a
// candle's flame that flickers with the beat and the bands, or a star that twinkles with the high bands. True with
// the light where this point of the opening (0..1 across and up) shows one.
bool nicheLight(ivec2 cell, vec2 at, vec2 metres, out vec3 light) {
  const int kind = (cell.x * 5 + cell.y * 3) % 6;
  const float glow = liveValue(4), swell = (cell.x + cell.y) % 2 == 0 ? liveValue(3) : liveValue(7);
  const vec2 q = (at - vec2(0.5, 0.0)) * metres;
  light = vec3(0.0);
  if (kind == 1) {  // the candle's flame, over its wick
    const float scale = max(liveValue(15), 0.3), sway = liveValue(5) * 0.04 + liveValue(12) * 0.02;
    const vec2 f = (q - vec2(sway, 0.32 * metres.y + 0.075 * scale)) / (vec2(0.022, 0.05) * scale);
    const float flame = length(f);
    if (flame > 1.0) return false;
    light = mix(vec3(1.0, 0.95, 0.75), vec3(1.0, 0.55, 0.15), flame) * (1.2 + 0.6 * glow + 1.5 * swell);
    return true;
  }
  if (kind == 2) {  // the star's twinkling rays
    const vec2 d = q - vec2(0.0, 0.45 * metres.y);
    const float r = length(d), a = atan(d.y, d.x);
    const float reach = (0.08 + 0.06 * liveValue(10) * 6.0 * (0.5 + 0.5 * cos(4.0 * a + liveValue(9)))) * max(liveValue(17), 0.3);
    if (r < 0.08 || r > reach || abs(fract(a / (2.0 * 3.14159265) * 8.0) - 0.5) > 0.08) return false;
    light = vec3(1.0, 0.92, 0.65) * (1.0 + glow + swell);
    return true;
  }
  return false;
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
        if (at.x < panel) {
          colour = vec4(door(cell, vec2(at.x / panel, 1.0 - at.y)), 1.0);
          return;
        }
        const vec2 metres = (highs - lows) / vec2(kColumns, kRows) * vec2(0.7, 0.76);
        vec3 light;
        if (nicheLight(ivec2(cellAt), at, metres, light)) {
          colour = vec4(light, 1.0);
          return;
        }
        discard;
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
