#version 460
// The rock's 13,830 points as its mesh kernel cut them once: the carved mass and the floor apron.
#extension GL_GOOGLE_include_directive : require
#include "cascade.glsl"
struct RayPoint {
  float position[3];
  float normal[3];
  float u, v;
};
layout(std430, set = 0, binding = 0) readonly buffer Points { RayPoint points[]; };
layout(std430, set = 0, binding = 1) readonly buffer Block { CascadeBlock block; };
layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;

void main() {
  const RayPoint point = points[gl_VertexIndex];
  worldPosition = vec3(point.position[0], point.position[1], point.position[2]);
  worldNormal = vec3(point.normal[0], point.normal[1], point.normal[2]);
  gl_Position = block.viewProjection * vec4(worldPosition, 1.0);
}
