#version 460
// The steam train at the full size with its smoothed haze laid over the scene.
#extension GL_GOOGLE_include_directive : require
#include "locomotiveScene.glsl"
layout(set = 0, binding = 96) uniform texture2D hazeSmoke;
layout(set = 0, binding = 97) uniform texture2D hazeBeam;
layout(set = 0, binding = 160) uniform sampler hazeLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 direction = eyeRay(pictureCoordinate);
  float reach;
  const vec3 scene = sceneColour(eyeAt(), direction, pixelAngle(), reach);
  const vec4 smoke = texture(sampler2D(hazeSmoke, hazeLinear), pictureCoordinate);
  const vec3 beam = texture(sampler2D(hazeBeam, hazeLinear), pictureCoordinate).rgb;
  colour = vec4(finish(scene * smoke.a + smoke.rgb + beam, pictureCoordinate), 1.0);
}
