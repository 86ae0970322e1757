#version 460
#extension GL_GOOGLE_include_directive : require
// A piece under the lamp: its part of the picture on a slightly glossy print, grey card on its back and on its
// cut sides.
#include "jigsawView.glsl"

layout(set = 0, binding = 96) uniform texture2D currentPicture;
layout(set = 0, binding = 97) uniform texture2D nextPicture;
layout(set = 0, binding = 160) uniform sampler pictureLinear;
layout(location = 0) in vec2 boardAt;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 world;
layout(location = 3) flat in float pieceIndex;
layout(location = 4) in float topFace;
layout(location = 0) out vec4 colour;

vec3 printed(vec2 uv) {
  if (jigsaw.v[2] < 0.5) return ownColours(uv);
  vec3 picture = texture(sampler2D(currentPicture, pictureLinear), pictureTexel(uv, 4, 8)).rgb;
  const float blend = jigsaw.v[1];
  if (blend > 0.0 && jigsaw.v[5] > 0.0) {
    picture = mix(picture, texture(sampler2D(nextPicture, pictureLinear), pictureTexel(uv, 5, 12)).rgb, blend);
  }
  return picture;
}

void main() {
  const vec3 toEye = normalize(eyePosition() - world);
  vec3 n = normalize(normal);
  const bool back = dot(n, toEye) < 0.0;
  if (back) n = -n;
  const vec3 card = vec3(0.42, 0.4, 0.37);
  const vec3 surface = topFace > 0.5 && !back ? printed(boardAt) : card;
  const vec3 toLamp = normalize(kLamp - world);
  const float gloss = topFace > 0.5 && !back ? pow(max(dot(n, normalize(toLamp + toEye)), 0.0), 60.0) : 0.0;
  const vec3 lit = surface * (lampLight(world, n) + vec3(0.04, 0.045, 0.055)) + kLampColour * gloss * 0.25;
  colour = vec4(lit, 1.0);
}
