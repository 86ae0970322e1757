#version 460
// One thread a cow: the smallest and largest picture corner of everything the cow can reach in its dance (its
// box raised by a hop, widened by its locks and its sway), seen from the camera.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 2, local_size_y = 1, local_size_z = 1) in;
#define CAMPING_SCENE_BINDING 0
#include "campingScene.glsl"
#include "campingCow.glsl"
#include "campingCowPose.glsl"
layout(std430, set = 0, binding = 1) writeonly buffer Corners { vec2 corners[4]; };

void main() {
  const uint cow = gl_GlobalInvocationID.x;
  if (cow >= 2u) return;
  const vec3 low = vec3(-0.95, -0.05, -0.65), high = vec3(1.3, 1.75, 0.65);
  vec2 least = vec2(1e9), most = vec2(-1e9);
  for (int k = 0; k < 8; ++k) {
    const vec3 corner = mix(low, high, vec3(k & 1, (k >> 1) & 1, (k >> 2) & 1));
    const vec3 pixel = toScenePixels((cowPlacement(cow) * vec4(corner, 1.0)).xyz);
    least = min(least, pixel.xy);
    most = max(most, pixel.xy);
  }
  corners[2u * cow] = least;
  corners[2u * cow + 1u] = most;
}
