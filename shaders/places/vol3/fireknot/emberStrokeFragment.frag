#version 460
// The ribbon's light: a hot thread down its middle with a soft edge, in the fire's colour for its heat.
#extension GL_GOOGLE_include_directive : require
layout(std430, set = 0, binding = 16) readonly buffer EmberBlock { float words[964]; } ember;
#include "emberKnot.glsl"
float strokeWord(int stroke, int word) { return ember.words[kHeaderWords + stroke * kStrokeWords + word]; }
layout(location = 0) in vec2 across;
layout(location = 1) in float heat;
layout(location = 0) out vec4 colour;

void main() {
  const float core = exp(-across.x * across.x * 2.0);
  colour = vec4(fireColour(heat) * core * heat * 0.3, 0.0);
}
