#version 460
// The formation drawn whole in one pass: the backdrop, the smoke and the jets.
#extension GL_GOOGLE_include_directive : require
#include "formationScene.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 direction = rayOf(eyeFrame(), picturePoint(pictureCoordinate));
  const vec4 smoke = smokeAt(pictureCoordinate);
  const vec3 behind = backdrop(direction) * (1.0 - smoke.a) + smoke.rgb;
  colour = vec4(finish(jetsOver(behind, pictureCoordinate), pictureCoordinate), 1.0);
}
