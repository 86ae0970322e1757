#version 460
#extension GL_GOOGLE_include_directive : require
// Rain on the kitchen's window (thing 1): beads of wet on the panes as many as the wetness (value 0) calls for,
// and in each of ten lanes up to three drops running down, each as far as its age (its lane's clock less its
// stamp) has carried it, with the trail it leaves. The window, its sash and the wet farm beyond are traced.
#include "festiveLive.glsl"

const vec3 kDropLight = vec3(0.5, 0.53, 0.56);

void main() {
  const vec3 size = thingSize(1);
  const vec3 met = frontMet(1, size.z * 0.5 + 0.005);
  if (met.z <= 0.0) discard;
  const vec2 at = vec2(met.x / size.x + 0.5, met.y / size.y);
  if (any(lessThan(at, vec2(0.05))) || any(greaterThan(at, vec2(0.95)))) discard;
  if (abs(at.x - 0.5) < 0.015 || abs(at.y - 0.5) < 0.015) discard;
  const float pixel = metresAPixel(met.z) / size.x;
  for (int k = 0; k < 10; ++k) {
    const float clock = liveValue(1 + 4 * k);
    const float laneX = 0.08 + 0.84 * (float(k) + 0.5) / 10.0 + 0.02 * sin(float(k) * 3.7);
    for (int d = 0; d < 3; ++d) {
      const float stamp = liveValue(2 + 4 * k + d);
      if (stamp < 0.5) continue;
      const float age = clock - stamp;
      const float y = 0.93 - age * 0.45 - 0.05 * float(d);
      if (y < 0.05) continue;
      const float wobble = 0.006 * sin(y * 40.0 + float(k));
      const float dx = (at.x - laneX - wobble) / max(pixel, 1e-4);
      if (length(vec2(dx, (at.y - y) / max(pixel, 1e-4))) < 1.4) {
        colour = vec4(kDropLight * 1.15, 1.0);
        return;
      }
      if (abs(dx) < 1.0 && at.y > y && at.y < 0.93 && fract(at.y * 90.0) < 0.6) {
        colour = vec4(kDropLight * 0.8, 1.0);
        return;
      }
    }
  }
  // Beads: the wetter the glass, the more cells hold one.
  const vec2 cells = vec2(30.0, 26.0);
  const vec2 cell = floor(at * cells);
  if (festiveHash(cell + 3.0) < liveValue(0) * 0.4) {
    const vec2 centre = (cell + 0.25 + 0.5 * vec2(festiveHash(cell + 11.0), festiveHash(cell + 29.0))) / cells;
    if (length((at - centre) / max(pixel, 1e-4)) < 0.8) {
      colour = vec4(kDropLight * (0.7 + 0.3 * festiveHash(cell)), 1.0);
      return;
    }
  }
  discard;
}
