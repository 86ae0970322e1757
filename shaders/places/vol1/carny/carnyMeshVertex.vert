#version 460
// One corner of a stall shape placed by its instance: the unit shape's point carried by the instance's axes,
// with the normal carried by the inverse of their scale so that stretched boards keep true normals.
#extension GL_GOOGLE_include_directive : require
#define CARNY_BLOCK_BINDING 0
#include "carnyShared.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Shapes { float values[]; } shapes;
layout(std430, set = 0, binding = 2) readonly buffer Instances { CarnyInstance list[]; } instances;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec3 localPoint;
layout(location = 3) out vec3 localNormal;
layout(location = 4) flat out vec4 surface;  // material, finish, glow, bulb index
layout(location = 5) flat out vec4 paint;    // colour, look

void main() {
  const uint at = uint(gl_VertexIndex) * 6u;
  const vec3 point = vec3(shapes.values[at], shapes.values[at + 1u], shapes.values[at + 2u]);
  const vec3 normal = vec3(shapes.values[at + 3u], shapes.values[at + 4u], shapes.values[at + 5u]);
  const CarnyInstance thing = instances.list[gl_InstanceIndex];
  surface = vec4(thing.axisX.w, thing.axisY.w, thing.axisZ.w, thing.position.w);
  paint = thing.colour;
  const vec3 ax = thing.axisX.xyz;
  const vec3 ay = thing.axisY.xyz;
  const vec3 az = thing.axisZ.xyz;
  worldPoint = thing.position.xyz + point.x * ax + point.y * ay + point.z * az;
  worldNormal = normal.x * ax / max(dot(ax, ax), 1e-12) + normal.y * ay / max(dot(ay, ay), 1e-12) +
                normal.z * az / max(dot(az, az), 1e-12);
  localPoint = point;
  localNormal = normal;
  gl_Position = carnyClip(worldPoint);
}
