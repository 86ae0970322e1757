#version 460
// The hide in the night: its colour under the fire's warm light, the moon and the sky, with a soft sheen where
// it turns from the eye.
#extension GL_GOOGLE_include_directive : require
#define CAMPING_SCENE_BINDING 16
#include "campingScene.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 colour;
layout(location = 0) out vec4 shaded;

void main() {
  vec3 n = normalize(normal);
  const vec3 toEye = normalize(sceneEye() - world);
  if (dot(n, toEye) < 0.0) n = -n;
  const float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
  shaded = vec4(colour * nightLight(world, n) * (1.0 + 0.6 * rim), 1.0);
}
