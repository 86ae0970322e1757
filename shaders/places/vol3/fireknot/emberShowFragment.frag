#version 460
// The flame shown full screen: the quarter-size picture, bent about the middle by the melody's pitch (a rising
// tune draws the knot in, a falling one lets it out), over a faint warm glow, brought into range.
#extension GL_GOOGLE_include_directive : require
layout(std430, set = 0, binding = 16) readonly buffer EmberBlock { float words[964]; } ember;
#include "emberKnot.glsl"
float strokeWord(int stroke, int word) { return ember.words[kHeaderWords + stroke * kStrokeWords + word]; }
layout(set = 0, binding = 96) uniform texture2D flame;
layout(set = 0, binding = 160) uniform sampler flameLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float pitch = clamp(ember.words[3], 0.5, 2.0);
  const vec2 at = 0.5 + (pictureCoordinate - 0.5) * mix(1.0, pitch, 0.25);
  const vec3 light = max(texture(sampler2D(flame, flameLinear), at).rgb, vec3(0.0));
  const float aspect = max(ember.words[0], 1e-3);
  const vec2 centred = (pictureCoordinate - 0.5) * vec2(aspect, 1.0);
  const vec3 ground = vec3(0.006, 0.002, 0.001) * (1.0 - 0.6 * length(centred));
  const vec3 shown = (light + max(ground, vec3(0.0))) * 1.4;
  colour = vec4(shown / (1.0 + shown), 1.0);
}
