#version 460
// The fire round the knot: instance k is ember k mod 1,000 of stroke k / 1,000, thrown from its stroke's point
// at the stroke's time (on the processor a stroke throws an evenly spread share of its thousand, each brighter). An ember is a tongue of flame rather than a spark: it rises, sways, swells and cools as
// its stroke grows old, so that the embers of the last second and a half overlap into a field of fire licking up
// from the knot; the louder the stroke, the further its embers fly.
#extension GL_GOOGLE_include_directive : require
layout(std430, set = 0, binding = 0) readonly buffer EmberBlock { float words[964]; } ember;
#include "emberKnot.glsl"
float strokeWord(int stroke, int word) { return ember.words[kHeaderWords + stroke * kStrokeWords + word]; }
layout(location = 0) out vec2 offset;
layout(location = 1) out float heat;
layout(constant_id = 0) const uint emberEmbersAStroke = 1000;
// The quad reaches where an ember's glow has fallen to about a hundredth: beyond it nothing shows.
const float kReach = 1.5;

void main() {
  const int embers = int(emberEmbersAStroke);
  const int stroke = gl_InstanceIndex / embers;
  const uint ember_ = uint(gl_InstanceIndex % embers) * (1000u / emberEmbersAStroke);
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  const vec2 corner = corners[gl_VertexIndex % 6];
  const float age = float(stroke) / 120.0 * 4.0 + (ember.words[1] - ember.words[2]);
  const float life = 0.5 + 1.1 * unit24(ember_ * 7u + 1u);
  const float seen = clamp(1.0 - age / life, 0.0, 1.0);
  // A burnt-out ember, or one of a place not yet recorded (its flare is 0 where a recorded stroke's is never below
  // 0.3), is sent off the picture before any of the knot is worked out for it.
  const float flare = strokeWord(stroke, 1);
  if (seen <= 0.0 || flare < 0.05) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    offset = vec2(0.0);
    heat = 0.0;
    return;
  }
  // Each stroke's embers are its own: salted by the stroke's time, so a stroke keeps its embers as it ages.
  const uint salt = ember_ * 7u + uint(strokeWord(stroke, 4) * 4096.0) * 131u;
  const float angle = 6.2831853 * unit24(salt + 2u);
  const float speed = (0.03 + 0.12 * unit24(salt + 3u)) * (0.6 + flare);
  const float rise = (0.18 + 0.3 * unit24(salt + 6u)) * (0.7 + 0.6 * flare);
  const float sway = 0.05 * sin(age * 4.0 + angle * 3.0) * age;
  const vec2 drift = vec2(cos(angle), sin(angle)) * speed * age + vec2(sway, rise * age + 0.12 * age * age);
  const vec2 centre = strokePoint(stroke) + drift;
  const float size = (0.018 + 0.022 * unit24(salt + 4u)) * (0.6 + 1.2 * (1.0 - seen)) * (0.8 + strokeWord(stroke, 3));
  const vec2 point = centre + corner * size * kReach;
  const float aspect = max(ember.words[0], 1e-3);
  gl_Position = vec4(point.x / aspect, point.y, 0.0, 1.0);
  offset = corner * kReach;
  heat = seen * (0.45 + 0.7 * strokeWord(stroke, 7) + 0.3 * unit24(salt + 5u));
}
