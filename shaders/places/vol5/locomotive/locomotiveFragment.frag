#version 460
// The steam train drawn whole in one pass: the scene, then the smoke and the headlight's beam over it.
#extension GL_GOOGLE_include_directive : require
#include "locomotiveScene.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 direction = eyeRay(pictureCoordinate);
  float reach;
  const vec3 scene = sceneColour(eyeAt(), direction, pixelAngle(), reach);
  const float jitter = jitterAt(pictureCoordinate, loco.rows[11].yz);
  const vec4 smoke = smokeAlong(eyeAt(), direction, reach, jitter);
  const vec3 beam = beamAlong(eyeAt(), direction, reach, jitter);
  colour = vec4(finish(scene * smoke.a + smoke.rgb + beam, pictureCoordinate), 1.0);
}
