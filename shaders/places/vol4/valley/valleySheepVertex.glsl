// One sheep or dog a quad standing on the land map's height, facing the viewer.
#include "valleyLive.glsl"
#include "valleyAnimal.glsl"

layout(location = 0) out vec2 local;
layout(location = 1) flat out vec4 traits;  // heading, pose, walk phase, dog
layout(location = 2) flat out float id;
layout(location = 3) out float range;

void main() {
  const Animal a = animalOf(gl_InstanceIndex);
  const vec2 extent = animalHalfSize(a);
  const vec2 corner = quadCorner(gl_VertexIndex);
  // The quad reaches a little below the feet, for the shadow.
  local = vec2(corner.x * extent.x, (corner.y * 0.5 + 0.5) * (extent.y + 0.3) - 0.3);
  const vec3 world = vec3(a.at.x + local.x, landTop(a.at) + local.y, a.at.y);
  traits = vec4(a.heading, a.pose, a.walk, a.dog);
  id = a.id;
  range = length(world - kEye);
  gl_Position = clipOf(world);
}
