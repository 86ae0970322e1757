#version 460
// A card: the dancer's portrait cut out along the figure, in black and white. Where the spotlight falls the
// figure is white, its ink lines dark; seen from behind, the card shows the figure's back darker.
#extension GL_GOOGLE_include_directive : require
#define CLONES_BLOCK_BINDING 16
#include "clonesShared.glsl"
layout(set = 0, binding = 96) uniform texture2D portrait;
layout(set = 0, binding = 160) uniform sampler portraitLinear;
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec2 picture;
layout(location = 2) flat in vec3 normal;
layout(location = 0) out vec4 colour;

void main() {
  const vec4 drawn = textureLod(sampler2D(portrait, portraitLinear), picture, 0.0);
  if (drawn.a < 0.4) discard;
  const vec3 figure = drawn.rgb / max(drawn.a, 1e-3);
  const float tone = clamp(dot(figure, vec3(0.2126, 0.7152, 0.0722)) * 0.9, 0.04, 1.0);
  const vec3 toEye = clonesEye() - worldPoint;
  const bool front = dot(normal, toEye) >= 0.0;
  const vec3 facing = front ? normal : -normal;
  const float light = clonesLight(worldPoint, facing) * (front ? 1.0 : 0.45);
  colour = vec4(vec3(pow(tone, 0.6) * light * 1.6), 1.0);
}
