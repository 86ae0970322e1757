#version 460
#extension GL_GOOGLE_include_directive : require
// A cousin's scalp: the hair's deep colour darkened, the lamp catching its crown; seen only between the hairs.
#define HAIR_BLOCK_BINDING 16
#include "hairShared.glsl"
layout(location = 0) in vec3 sphereNormal;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 deep = hairDeepColour() * hairDeepColour();
  const float lamp = max(dot(normalize(sphereNormal), kHairLampLight), 0.0);
  colour = vec4(deep * (0.03 + 0.22 * lamp) * kHairLampColour, 1.0);
}
