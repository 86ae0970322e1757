#version 460
// A bark vertex of every tree of a batch, swayed with its branch and seen by the eye.
#extension GL_GOOGLE_include_directive : require
#include "orchardTree.glsl"
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec3 local;
layout(location = 3) out vec3 ring;  // along, radius, sky light

void main() {
  const OrchardBarkPoint point = orchardBarkPoint();
  world = point.world;
  normal = point.normal;
  local = point.record.position.xyz;
  ring = point.record.ring.xyz;
  gl_Position = orchardClip(world);
}
