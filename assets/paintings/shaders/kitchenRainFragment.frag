#version 460
#extension GL_GOOGLE_include_directive : require
// Rain on the kitchen's window (thing 1): beads of wet of many sizes strewn over the panes, more of them the
// wetter the glass (value 0), and in each of ten lanes up to three drops running down (values 1 to 40), each as far
// as its age (its lane's clock less its stamp) has carried it, wandering from side to side on its own way and
// leaving a wet trail with a few small beads in it. A bead or a drop is a little lens: it shows the wet farm beyond
// upside down and brighter, inside a dark rim, with a glint of the morning. The window, its sash and the farm are
// traced; the pie and the sill before the glass hide the rain behind them.
#define FESTIVE_PLATE
#include "festiveLive.glsl"
#include "festiveSolids.glsl"

// The morning beyond the glass as the frame shows it, `offset` pixels from this one.
vec3 beyond(vec2 offset) {
  const ivec2 size = ivec2(liveSize());
  const ivec2 at = clamp(ivec2(pictureCoordinate * vec2(size) + offset), ivec2(0), size - 1);
  const vec3 light = texelFetch(groupPictures[0], at, 0).rgb * max(solidGroupWeight(0), 0.0) * max(compose.head.x, 0.0);
  return filmShoulder(light);
}

// A water lens at `q` (in its own radii, inside the unit circle) of `radius` pixels.
vec3 lens(vec2 q, float radius) {
  const vec3 through = beyond(-q * radius * 2.2) * 1.15 + 0.04;
  const float rim = smoothstep(0.55, 1.0, length(q));
  const float glint = smoothstep(0.3, 0.0, length(q - vec2(-0.35, -0.4)));
  return mix(through, through * 0.6, rim * 0.8) + vec3(0.5, 0.52, 0.55) * glint;
}

float hash1(float n) { return fract(sin(n * 12.9898) * 43758.5453); }

void main() {
  const vec3 size = thingSize(1);
  const vec3 met = frontMet(1, size.z * 0.5 + 0.005);
  if (met.z <= 0.0) discard;
  const vec2 at = vec2(met.x / size.x + 0.5, met.y / size.y);
  if (any(lessThan(at, vec2(0.05))) || any(greaterThan(at, vec2(0.95)))) discard;
  if (abs(at.x - 0.5) < 0.015 || abs(at.y - 0.5) < 0.015) discard;
  if (hidden(met.z, 0.02)) discard;
  const float metre = 1.0 / max(metresAPixel(met.z), 1e-6);  // pixels a metre on the glass
  const vec2 glass = met.xy;                                   // metres across and up the glass
  // The running drops, each with its trail.
  for (int k = 0; k < 10; ++k) {
    const float clock = liveValue(1 + 4 * k);
    for (int d = 0; d < 3; ++d) {
      const float stamp = liveValue(2 + 4 * k + d);
      if (stamp < 0.5) continue;
      const float age = clock - stamp, seed = hash1(stamp * 7.31 + float(k) * 3.7);
      const float top = (0.93 - 0.05 * float(d) - 0.06 * seed) * size.y, y = top - age * 0.45 * size.y;
      if (y < 0.05 * size.y || glass.y > top + 0.01) continue;
      const float lane = (0.08 + 0.84 * (float(k) + 0.2 + 0.6 * seed) / 10.0 - 0.5) * size.x;
      const float wander = 0.012 * sin(glass.y * 19.0 + seed * 40.0) + 0.006 * sin(glass.y * 53.0 + seed * 17.0);
      const float radius = (0.0045 + 0.0025 * seed) * metre;
      const vec2 head = vec2(lane + 0.012 * sin(y * 19.0 + seed * 40.0) + 0.006 * sin(y * 53.0 + seed * 17.0), y);
      const vec2 q = (glass - head) * metre / max(radius, 1.1) * vec2(1.0, 0.8);
      if (dot(q, q) < 1.0) {
        colour = vec4(lens(q, max(radius, 1.1)), 1.0);
        return;
      }
      if (glass.y > y && glass.y < top) {
        const float across = abs(glass.x - lane - wander) * metre, width = max(0.35 * radius, 0.45);
        if (across < width) {
          // The trail: wet glass clearing the mist, with small beads left along it.
          const float step_ = floor((glass.y - y) / 0.02);
          const float left = hash1(step_ + seed * 91.0);
          const vec2 beadAt = vec2(lane + wander, y + (step_ + 0.5) * 0.02);
          const vec2 qb = (glass - beadAt) * metre / max(0.45 * radius, 0.8);
          colour = vec4(left > 0.55 && dot(qb, qb) < 1.0 ? lens(qb, 0.45 * radius) : beyond(vec2(0.0)) * 1.08 + 0.02, 1.0);
          return;
        }
      }
    }
  }
  // Beads strewn in three sizes, each in a cell of its own, the wetter the glass the more cells holding one.
  const float wet = clamp(liveValue(0), 0.0, 1.0);
  for (int layer = 0; layer < 3; ++layer) {
    const float cell = 0.022 + 0.017 * float(layer);
    const vec2 c = floor(glass / cell + float(layer) * 0.37);
    const vec2 seeds = vec2(festiveHash(c + float(layer) * 57.0), festiveHash(c + float(layer) * 57.0 + 19.0));
    if (festiveHash(c * 1.7 + float(layer) * 13.0) > wet * (0.55 - 0.12 * float(layer))) continue;
    const float r = cell * (0.08 + 0.14 * seeds.x);
    const vec2 centre = (c + 0.25 + 0.5 * seeds - float(layer) * 0.37) * cell;
    const float radius = max(r * metre, 0.75);
    const vec2 q = (glass - centre) * metre / radius;
    if (dot(q, q) < 1.0) {
      colour = vec4(lens(q, radius), 1.0);
      return;
    }
  }
  discard;
}
