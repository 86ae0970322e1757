#version 460
// The figures' shapes on their cards: cats walking, hopping through the snow or sitting with their tails curled
// round; walkers in overcoats and hats, striding or standing. Each is lit by the street's lights and has a rim
// of lamplight.
#extension GL_GOOGLE_include_directive : require
#define SNOW_BLOCK_BINDING 16
#include "snow.glsl"
layout(location = 0) in vec2 card;
layout(location = 1) flat in vec4 motion;
layout(location = 2) flat in int figure;
layout(location = 3) in vec3 place;
layout(location = 0) out vec4 colour;

float ellipse(vec2 p, vec2 centre, vec2 radii) { return length((p - centre) / radii) - 1.0; }
float bar(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - r;
}

// A cat in metres on its card (x from -0.3 to 0.3 with the head at +x, y from the ground up).
float catShape(vec2 p) {
  if (motion.x > 1.5) {
    float d = ellipse(p, vec2(-0.01, 0.1), vec2(0.085, 0.1));
    d = min(d, length(p - vec2(0.03, 0.22)) - 0.058);
    d = min(d, bar(p, vec2(0.0, 0.25), vec2(0.005, 0.3), 0.014));
    d = min(d, bar(p, vec2(0.06, 0.25), vec2(0.065, 0.3), 0.014));
    d = min(d, bar(p, vec2(-0.08, 0.015), vec2(0.12, 0.012), 0.016));
    return d;
  }
  const float swing = motion.x < 0.5 ? sin(motion.y) * 0.05 : (motion.z - 0.5) * 0.08;
  float d = ellipse(p, vec2(-0.02, 0.17), vec2(0.19, 0.065));
  d = min(d, length(p - vec2(0.2, 0.22)) - 0.055);
  d = min(d, bar(p, vec2(0.18, 0.25), vec2(0.18, 0.29), 0.013));
  d = min(d, bar(p, vec2(0.23, 0.25), vec2(0.235, 0.29), 0.013));
  d = min(d, bar(p, vec2(0.12, 0.15), vec2(0.12 + swing, 0.0), 0.017));
  d = min(d, bar(p, vec2(-0.14, 0.15), vec2(-0.14 - swing, 0.0), 0.017));
  d = min(d, bar(p, vec2(-0.19, 0.18), vec2(-0.27, 0.3), 0.014));
  return d;
}

// A walker in metres on the card (x from -0.42 to 0.42 facing +x, y from the shoes to the hat).
float walkerShape(vec2 p) {
  const float stride = motion.x > 1.5 ? 0.0 : sin(motion.y) * 0.16;
  float d = bar(p, vec2(0.0, 0.85), vec2(stride, 0.05), 0.065);
  d = min(d, bar(p, vec2(0.0, 0.85), vec2(-stride, 0.05), 0.065));
  const float across = mix(0.25, 0.19, clamp((p.y - 0.6) / 0.8, 0.0, 1.0));
  d = min(d, max(abs(p.x) - across, max(0.6 - p.y, p.y - 1.42)));
  d = min(d, bar(p, vec2(0.0, 1.38), vec2(-0.6 * stride + 0.03, 0.86), 0.05));
  d = min(d, length(p - vec2(0.03, 1.55)) - 0.1);
  d = min(d, ellipse(p, vec2(0.03, 1.64), vec2(0.17, 0.016)));
  d = min(d, ellipse(p, vec2(0.02, 1.69), vec2(0.1, 0.055)));
  return d;
}

void main() {
  const bool cat = figure < 3;
  const float d = cat ? catShape(card * vec2(0.3, 0.34)) : walkerShape(card * vec2(0.42, 1.78));
  const float edge = fwidth(d) + 1e-4;
  const float cover = 1.0 - smoothstep(-edge, edge, d);
  if (cover <= 0.01) discard;
  const vec3 coats[5] = vec3[5](vec3(0.02), vec3(0.30, 0.12, 0.03), vec3(0.14, 0.14, 0.15), vec3(0.10, 0.08, 0.06),
                                vec3(0.09, 0.03, 0.03));
  const vec3 light = snowLight(place, vec3(0.0, 0.3, -1.0)) * 3.0;
  const float rim = smoothstep(-0.02, 0.0, d) * 0.6;
  const vec3 lit = coats[figure] * light + rim * vec3(1.0, 0.75, 0.45) * 0.12;
  colour = vec4(lit * cover, cover);
}
