#version 460
// A vertex of a hanging apple, seen by the eye; a fallen one draws nothing on its tree.
#extension GL_GOOGLE_include_directive : require
#include "orchardApple.glsl"
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec4 shape;  // the mesh's point, the stalk's mark
layout(location = 3) out vec2 look;  // random, fallen

void main() {
  const OrchardPlacement apple = placed[draw.firstPlacement + uint(gl_InstanceIndex)];
  const mat3 frame = orchardHangingFrame(apple.b.xyz, apple.c.x);
  shape = meshPositions[gl_VertexIndex];
  world = apple.a.xyz + apple.a.w * (frame * shape.xyz);
  normal = frame * meshNormals[gl_VertexIndex].xyz;
  look = vec2(apple.b.w, 0.0);
  gl_Position = apple.a.w > 0.0 ? orchardClip(world) : kOrchardNowhere;
}
