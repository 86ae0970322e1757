#version 460
// A vertex of a hanging apple, seen from the sun.
#extension GL_GOOGLE_include_directive : require
#include "orchardApple.glsl"

void main() {
  const OrchardPlacement apple = placed[draw.firstPlacement + uint(gl_InstanceIndex)];
  const mat3 frame = orchardHangingFrame(apple.b.xyz, apple.c.x);
  const vec3 world = apple.a.xyz + apple.a.w * (frame * meshPositions[gl_VertexIndex].xyz);
  gl_Position = apple.a.w > 0.0 ? orchardSunClip(world) : kOrchardNowhere;
}
