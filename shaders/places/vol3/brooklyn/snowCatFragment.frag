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

// A cat in card units (x -1 to 1 with the head at +x, y 0 to 1).
float catShape(vec2 p) {
  if (motion.x > 1.5) {
    float d = ellipse(p, vec2(0.05, 0.34), vec2(0.32, 0.3));
    d = min(d, ellipse(p, vec2(0.2, 0.72), vec2(0.24, 0.2)));
    d = min(d, bar(p, vec2(0.08, 0.86), vec2(0.1, 0.99), 0.06));
    d = min(d, bar(p, vec2(0.34, 0.86), vec2(0.36, 0.99), 0.06));
    d = min(d, bar(p, vec2(-0.25, 0.06), vec2(0.55, 0.04), 0.05));
    return d;
  }
  const float swing = motion.x < 0.5 ? sin(motion.y) * 0.18 : (motion.z - 0.5) * 0.3;
  float d = ellipse(p, vec2(-0.05, 0.45), vec2(0.62, 0.17));
  d = min(d, ellipse(p, vec2(0.7, 0.62), vec2(0.2, 0.17)));
  d = min(d, bar(p, vec2(0.6, 0.74), vec2(0.62, 0.86), 0.05));
  d = min(d, bar(p, vec2(0.8, 0.74), vec2(0.84, 0.86), 0.05));
  d = min(d, bar(p, vec2(0.4, 0.4), vec2(0.4 + swing, 0.04), 0.06));
  d = min(d, bar(p, vec2(-0.45, 0.4), vec2(-0.45 - swing, 0.04), 0.06));
  d = min(d, bar(p, vec2(-0.62, 0.5), vec2(-0.95, 0.78), 0.05));
  return d;
}

// A walker in card units (x -1 to 1 facing +x, y 0 to 1 from the shoes to the hat).
float walkerShape(vec2 p) {
  const float stride = motion.x > 1.5 ? 0.0 : sin(motion.y) * 0.28;
  float d = bar(p, vec2(0.0, 0.5), vec2(stride, 0.03), 0.11);
  d = min(d, bar(p, vec2(0.0, 0.5), vec2(-stride, 0.03), 0.11));
  d = min(d, ellipse(p, vec2(0.0, 0.6), vec2(0.42, 0.2)));
  d = min(d, bar(p, vec2(0.0, 0.45), vec2(0.0, 0.78), 0.33));
  d = min(d, bar(p, vec2(0.0, 0.76), vec2(0.5 * stride, 0.48), 0.1));
  d = min(d, ellipse(p, vec2(0.05, 0.88), vec2(0.2, 0.06)));
  d = min(d, ellipse(p, vec2(0.04, 0.92), vec2(0.42, 0.018)));
  d = min(d, ellipse(p, vec2(0.04, 0.955), vec2(0.2, 0.04)));
  return d;
}

void main() {
  const bool cat = figure < 3;
  const float d = cat ? catShape(card) : walkerShape(card);
  const float edge = fwidth(d) + 1e-4;
  const float cover = 1.0 - smoothstep(-edge, edge, d);
  if (cover <= 0.01) discard;
  const vec3 coats[5] = vec3[5](vec3(0.02), vec3(0.30, 0.12, 0.03), vec3(0.14, 0.14, 0.15), vec3(0.10, 0.08, 0.06),
                                vec3(0.09, 0.03, 0.03));
  const vec3 light = snowLight(place, vec3(0.0, 0.3, -1.0)) * 3.0;
  const float rim = smoothstep(-0.06, 0.0, d) * 0.6;
  const vec3 lit = coats[figure] * light + rim * vec3(1.0, 0.75, 0.45) * 0.12;
  colour = vec4(lit * cover, cover);
}
