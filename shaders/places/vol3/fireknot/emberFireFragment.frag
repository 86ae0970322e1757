#version 460
// An ember: a soft round tongue of flame in the fire's colour for its heat, added over the others. Hot ones are
// yellow, cooling ones deep orange and red, so the field glows brightest next to the knot and reddens upwards.
#extension GL_GOOGLE_include_directive : require
layout(std430, set = 0, binding = 16) readonly buffer EmberBlock { float words[964]; } ember;
#include "emberKnot.glsl"
float strokeWord(int stroke, int word) { return ember.words[kHeaderWords + stroke * kStrokeWords + word]; }
layout(location = 0) in vec2 offset;
layout(location = 1) in float heat;
layout(location = 0) out vec4 colour;
layout(constant_id = 0) const uint emberEmbersAStroke = 1000;

void main() {
  const float glow = exp(-2.0 * dot(offset, offset));
  const float share = 1000.0 / float(emberEmbersAStroke);
  colour = vec4(fireColour(heat) * glow * heat * 0.018 * share, 0.0);
}
