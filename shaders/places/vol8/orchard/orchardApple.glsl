// What the apple's vertex functions share: a hanging apple placed by the kernel, its mesh turned so its stalk
// points up its hanging line, and turned about it by the tree's yaw.
#ifndef ORCHARD_APPLE_GLSL
#define ORCHARD_APPLE_GLSL
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Draw { OrchardDraw draw; };
layout(std430, set = 0, binding = 5) readonly buffer Mesh { vec4 meshPositions[]; };
layout(std430, set = 0, binding = 6) readonly buffer Normals { vec4 meshNormals[]; };
layout(std430, set = 0, binding = 8) readonly buffer Placed { OrchardPlacement placed[]; };

// The frame whose y runs up the hanging line.
mat3 orchardHangingFrame(vec3 hanging, float yaw) {
  const vec3 up = -normalize(hanging);
  const vec3 side = normalize(cross(up, vec3(cos(yaw), 0.0, sin(yaw))) + vec3(1e-5, 0.0, 0.0));
  return mat3(cross(side, up), up, side);
}

#endif
