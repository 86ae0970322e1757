#version 460
// The ship's parts cut from their quads: three kinds (0 a container ship with its bridge aft and stacks of
// coloured boxes, 1 a liner with long white decks of windows and lifeboats, 2 a tanker, low and long with its
// bridge aft), each in its hull colour with a second colour at the boot-top and funnel, lit from the side the
// sun stands and greyed by the miles of air between.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 16
#include "oceanShared.glsl"
layout(location = 0) in vec2 local;
layout(location = 1) flat in uint part;
layout(location = 2) flat in vec4 hazing;
layout(location = 0) out vec4 colour;

float hash(float n) { return fract(sin(n * 12.9898 + ocean.shipLook.z * 0.137) * 43758.5453); }

bool inBox(vec2 p, vec2 low, vec2 high) { return all(greaterThanEqual(p, low)) && all(lessThan(p, high)); }

void main() {
  const float L = ocean.shipLook.x;
  const int kind = int(ocean.shipLook.y + 0.5);
  const vec2 p = local / L;  // -0.5 stern to 0.5 bow, height in lengths
  const vec3 white = vec3(0.78, 0.78, 0.76);
  const float deck = (kind == 2 ? 0.05 : 0.065) + 0.025 * smoothstep(0.25, 0.5, p.x);
  vec3 paint = vec3(-1.0);
  if (part == 0u) {
    const float bowLine = 0.47 + 0.05 * clamp(p.y / deck, 0.0, 1.0);
    const float sternLine = -0.49 + 0.01 * clamp(p.y / deck, 0.0, 1.0);
    if (p.y < deck && p.x < bowLine && p.x > sternLine) {
      paint = p.y < 0.012 ? ocean.shipSecond.rgb : ocean.hull.rgb;
      if (kind == 1 && p.y > deck - 0.012) paint = white;
    }
  } else if (part == 1u) {
    if (kind == 1) {
      const float top = deck + 0.075 - 0.02 * step(0.22, p.x) - 0.02 * step(p.x, -0.3);
      if (p.x > -0.42 && p.x < 0.34 && p.y >= deck && p.y < top) {
        paint = white;
        const float row = fract((p.y - deck) / 0.013);
        if (row > 0.55 && row < 0.8 && fract(p.x * 160.0) < 0.55) paint = vec3(0.12, 0.15, 0.2);
      }
    } else if (inBox(p, vec2(-0.44, deck), vec2(-0.33, deck + (kind == 2 ? 0.09 : 0.12)))) {
      paint = white;
      if (p.y > deck + (kind == 2 ? 0.075 : 0.1) && p.y < deck + (kind == 2 ? 0.082 : 0.107)) paint = vec3(0.1, 0.12, 0.15);
    }
  } else if (part == 2u) {
    if (kind == 0 && p.x > -0.3 && p.x < 0.4 && p.y >= deck && p.y < deck + 0.035 + 0.015 * step(0.5, hash(floor(p.x * 28.0)))) {
      const float box = floor(p.x * 28.0) + 7.0 * floor((p.y - deck) / 0.012);
      const vec3 boxes[5] = vec3[5](vec3(0.45, 0.08, 0.06), vec3(0.06, 0.16, 0.4), vec3(0.5, 0.3, 0.06),
                                    vec3(0.3, 0.3, 0.3), vec3(0.08, 0.3, 0.18));
      paint = boxes[int(hash(box) * 4.999)] * (0.85 + 0.3 * step(0.08, fract(p.x * 28.0)));
    } else if (kind == 1 && p.x > -0.3 && p.x < 0.25 && abs(p.y - (deck + 0.02)) < 0.005 && fract(p.x * 30.0) < 0.6) {
      paint = vec3(0.85, 0.35, 0.05);
    } else if (kind == 2 && p.x > -0.3 && p.x < 0.42 && p.y >= deck && p.y < deck + 0.006) {
      paint = vec3(0.25, 0.25, 0.22);
    }
  } else if (part == 3u) {
    const float at = kind == 1 ? 0.02 : -0.385;
    const float width = kind == 1 ? 0.035 : 0.018;
    const float top = deck + (kind == 1 ? 0.11 : (kind == 2 ? 0.125 : 0.15));
    if (abs(p.x - at) < width && p.y > deck && p.y < top) paint = p.y > top - 0.012 ? vec3(0.03) : ocean.shipSecond.rgb;
  } else if (part == 4u) {
    const float foreMast = 0.4;
    if (abs(p.x - foreMast) < 0.0025 && p.y > deck && p.y < deck + 0.09) paint = vec3(0.2);
    if (abs(p.x + 0.39) < 0.002 && p.y > deck && p.y < deck + (kind == 1 ? 0.14 : 0.17)) paint = vec3(0.2);
  } else {
    const float back = clamp(-local.x / L - 0.5, 0.0, 0.9) / 0.9;
    const float width = 0.015 + 0.045 * back;
    if (abs(local.y / L) < width) {
      const float foam = (1.0 - back) * (1.0 - abs(local.y / L) / width);
      if (foam > 0.3) paint = vec3(0.8, 0.83, 0.85) * (0.6 + 0.4 * foam);
    }
  }
  if (paint.r < 0.0) discard;
  const float sunSide = ocean.sun.x > 0.0 ? 1.0 : 0.6;
  vec3 lit = paint * (0.45 + 0.55 * sunSide * ocean.sun.w) + vec3(0.03, 0.05, 0.08);
  colour = vec4(mix(lit, hazing.rgb, hazing.w), 1.0);
}
