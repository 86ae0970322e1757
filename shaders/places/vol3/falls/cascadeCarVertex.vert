#version 460
// The station wagon's points, placed by the record's transform from the wagon's own frame into the falls'.
#extension GL_GOOGLE_include_directive : require
#include "cascade.glsl"
struct RayPoint {
  float position[3];
  float normal[3];
  float material, spare;
};
layout(std430, set = 0, binding = 0) readonly buffer Points { RayPoint points[]; };
layout(std430, set = 0, binding = 1) readonly buffer Block { CascadeBlock block; };
layout(std430, set = 0, binding = 2) readonly buffer Wagon { vec4 rows[3]; vec4 lamps; } wagon;
layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) flat out float material;

void main() {
  const RayPoint point = points[gl_VertexIndex];
  const vec4 local = vec4(point.position[0], point.position[1], point.position[2], 1.0);
  const vec3 normal = vec3(point.normal[0], point.normal[1], point.normal[2]);
  worldPosition = vec3(dot(wagon.rows[0], local), dot(wagon.rows[1], local), dot(wagon.rows[2], local));
  worldNormal = vec3(dot(wagon.rows[0].xyz, normal), dot(wagon.rows[1].xyz, normal), dot(wagon.rows[2].xyz, normal));
  material = point.material;
  gl_Position = block.viewProjection * vec4(worldPosition, 1.0);
}
