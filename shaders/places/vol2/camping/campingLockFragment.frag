#version 460
// A lock of hair in the night light, a little brighter where the fire catches its strands, thinning at the tip.
#extension GL_GOOGLE_include_directive : require
#define CAMPING_SCENE_BINDING 16
#include "campingScene.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 colour;
layout(location = 3) in float along;
layout(location = 0) out vec4 shaded;

void main() {
  const vec3 n = normalize(normal);
  const vec3 light = 0.5 * (nightLight(world, n) + nightLight(world, -n));
  const float alpha = 1.0 - smoothstep(0.6, 1.0, along);
  shaded = vec4(colour * light, alpha);
}
