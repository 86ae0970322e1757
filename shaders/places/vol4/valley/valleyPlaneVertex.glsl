// A biplane's quad in the plane of its wings (VALLEY_SHADOW 1: dropped onto the land below it).
#include "valleyLive.glsl"
#include "valleyPlane.glsl"

layout(location = 0) out vec2 local;
layout(location = 1) flat out vec4 facing;  // the wings' normal, and which plane
layout(location = 2) out float range;

void main() {
  const Plane plane = planeOf(gl_InstanceIndex);
  local = quadCorner(gl_VertexIndex);
  vec3 world = plane.at + plane.right * local.x * kSpan + plane.forward * local.y * kLength;
#if VALLEY_SHADOW
  world.y = landTop(world.xz) + 0.3;
#endif
  facing = vec4(plane.up, float(gl_InstanceIndex));
  range = length(world - kEye);
  gl_Position = clipOf(world);
}
