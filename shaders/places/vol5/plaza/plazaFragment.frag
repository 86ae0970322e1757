#version 460
// The toll plaza drawn whole in one pass.
#extension GL_GOOGLE_include_directive : require
#include "plazaScene.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const Seen seen = plazaScene(pictureCoordinate);
  colour = vec4(plazaFinish(seen.colour + seen.glow, pictureCoordinate), 1.0);
}
