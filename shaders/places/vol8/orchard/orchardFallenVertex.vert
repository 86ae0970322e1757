#version 460
// A vertex of a fallen apple, rolled as its record turns it; an empty slot draws nothing.
#extension GL_GOOGLE_include_directive : require
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
layout(std430, set = 0, binding = 2) readonly buffer Fallen { OrchardLoose fallen[]; };
layout(std430, set = 0, binding = 5) readonly buffer Mesh { vec4 meshPositions[]; };
layout(std430, set = 0, binding = 6) readonly buffer Normals { vec4 meshNormals[]; };
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec4 shape;
layout(location = 3) out vec2 look;

void main() {
  const OrchardLoose apple = fallen[gl_InstanceIndex];
  const vec3 turn = apple.turn.xyz * apple.turn.w;
  shape = meshPositions[gl_VertexIndex];
  world = apple.place.xyz + apple.place.w * orchardRotate(shape.xyz, vec3(0.0), turn);
  normal = orchardRotate(meshNormals[gl_VertexIndex].xyz, vec3(0.0), turn);
  look = vec2(unit24(uint(gl_InstanceIndex) * 2654435761u + 7u), 1.0);
  gl_Position = apple.place.w > 0.0 ? orchardClip(world) : kOrchardNowhere;
}
