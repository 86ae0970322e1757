#version 460
// One thread a cow: its seven bones from its dance poses.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 2, local_size_y = 1, local_size_z = 1) in;
#define CAMPING_SCENE_BINDING 0
#include "campingScene.glsl"
#include "campingCow.glsl"
#include "campingCowPose.glsl"
layout(std430, set = 0, binding = 1) writeonly buffer Bones { mat4 bones[14]; };

void main() {
  const uint cow = gl_GlobalInvocationID.x;
  if (cow >= 2u) return;
  float pose[7];
  for (int k = 0; k < 7; ++k) pose[k] = scene.poses[7 * cow + uint(k)];
  mat4 made[7];
  cowBones(cow, pose, made);
  for (int k = 0; k < 7; ++k) bones[7u * cow + uint(k)] = made[k];
}
