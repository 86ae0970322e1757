#version 460
// The echo's deposit in echo mode: the blurred new picture laid over the trail, more firmly when the music is
// loud, so that quiet passages leave longer ghosts of the ranges that rolled away.
#extension GL_GOOGLE_include_directive : require
#define WIRE_BLOCK_BINDING 16
#include "wireBlock.glsl"
layout(set = 0, binding = 96) uniform texture2D scene;
layout(set = 0, binding = 160) uniform sampler sceneLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 picture = texture(sampler2D(scene, sceneLinear), pictureCoordinate).rgb;
  colour = vec4(picture, 0.35 + 0.4 * wireLoudness());
}
