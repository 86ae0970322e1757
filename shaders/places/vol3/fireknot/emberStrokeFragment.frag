#version 460
// The ribbon's light: a white-hot thread down its middle inside a wider orange glow, in the fire's colour for its
// heat.
#extension GL_GOOGLE_include_directive : require
layout(std430, set = 0, binding = 16) readonly buffer EmberBlock { float words[964]; } ember;
#include "emberKnot.glsl"
float strokeWord(int stroke, int word) { return ember.words[kHeaderWords + stroke * kStrokeWords + word]; }
layout(location = 0) in vec2 across;
layout(location = 1) in float heat;
layout(location = 0) out vec4 colour;

void main() {
  const float core = exp(-across.x * across.x * 3.0);
  // The glow reaches nothing at the ribbon's edge, so no straight side of its pieces shows.
  const float edge = 1.0 - across.x * across.x / 6.25;
  const float glow = exp(-across.x * across.x * 0.8) * edge * edge;
  colour = vec4(fireColour(heat * (0.55 + 0.45 * core)) * (1.4 * core + 0.35 * glow) * heat, 0.0);
}
