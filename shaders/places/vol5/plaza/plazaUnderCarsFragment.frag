#version 460
// The toll plaza's road and cars drawn into a smaller picture: the lit road in the first target, its glowing
// lights apart in the second, for the composing pass to spread into a bloom. What stands over the road or lies
// beyond the bridge's deck the composing pass draws at the full size.
#extension GL_GOOGLE_include_directive : require
#include "plazaScene.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 lit;
layout(location = 1) out vec4 lights;

void main() {
  const Seen seen = plazaRoad(pictureCoordinate);
  lit = vec4(seen.colour, 1.0);
  lights = vec4(seen.glow, 1.0);
}
