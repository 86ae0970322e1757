#version 460
#extension GL_GOOGLE_include_directive : require
// The bay window in Arizona: beyond the panes the last light over the desert, saguaros against it and a row of
// luminarias whose eight lights follow the eight parts of the music's bands; the tree turns with the beat.
#include "bayWindow.glsl"

float saguaro(vec2 at) {
  float shape = 0.0;
  for (int k = 0; k < 3; ++k) {
    const float x = 0.18 + 0.32 * float(k) + 0.05 * sin(float(k) * 5.0), tall = 0.34 + 0.08 * float(k % 2);
    const vec2 p = at - vec2(x, 0.16);
    shape = max(shape, step(abs(p.x), 0.018) * step(0.0, p.y) * step(p.y, tall));
    const float side = k % 2 == 0 ? 1.0 : -1.0;
    const vec2 arm = p - vec2(side * 0.045, 0.14);
    shape = max(shape, step(abs(arm.x), 0.014) * step(0.0, arm.y) * step(arm.y, 0.1));
    shape = max(shape, step(abs(p.y - 0.14), 0.012) * step(0.0, p.x * side) * step(p.x * side, 0.05));
  }
  return shape;
}

void main() {
  vec3 drawn;
  float lights = 0.0;
  for (int g = 0; g < 8; ++g) lights += liveValue(9 + g) / 8.0;
  if (treeDrawn(0.25 + 0.5 * lights, liveValue(6), liveValue(7), liveValue(2), drawn)) {
    colour = vec4(drawn, 1.0);
    return;
  }
  const vec2 pane = paneAt();
  if (pane.x < 0.0) discard;
  if (mullion(pane)) {
    colour = vec4(vec3(0.2, 0.13, 0.08) * (0.6 + lights), 1.0);
    return;
  }
  const float up = pane.y;
  vec3 sky = mix(vec3(0.95, 0.45, 0.2), vec3(0.18, 0.12, 0.32), smoothstep(0.15, 0.85, up));
  sky = mix(sky, vec3(0.03, 0.03, 0.08), smoothstep(0.75, 1.0, up));
  if (up < 0.16) sky = vec3(0.22, 0.13, 0.08) * (0.6 + up * 2.0);
  sky = mix(sky, vec3(0.04, 0.05, 0.03), saguaro(pane));
  // Eight luminarias along the wall outside, each lit by its part of the bands.
  const float slot = pane.x * 8.0;
  const int g = clamp(int(floor(slot)), 0, 7);
  const vec2 bag = vec2(fract(slot) - 0.5, up - 0.1);
  if (abs(bag.x) < 0.16 && bag.y > 0.0 && bag.y < 0.05) sky = vec3(0.7, 0.5, 0.3) * (0.3 + 1.7 * liveValue(9 + g));
  sky += vec3(1.0, 0.6, 0.25) * liveValue(9 + g) * 0.35 * exp(-length(bag * vec2(1.0, 2.0)) * 10.0);
  colour = vec4(sky, 1.0);
}
