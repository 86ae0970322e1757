#version 460
// The formation drawn over its smaller smoke picture, which it samples: the backdrop, the smoke and the jets.
#extension GL_GOOGLE_include_directive : require
#include "formationScene.glsl"
layout(set = 0, binding = 96) uniform texture2D formationSmoke;
layout(set = 0, binding = 160) uniform sampler formationLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 direction = rayOf(eyeFrame(), picturePoint(pictureCoordinate));
  const vec4 smoke = texture(sampler2D(formationSmoke, formationLinear), pictureCoordinate);
  const vec3 behind = backdrop(direction) * (1.0 - smoke.a) + smoke.rgb;
  colour = vec4(finish(jetsOver(behind, pictureCoordinate), pictureCoordinate), 1.0);
}
