#version 460
// A bulb's glow: a square facing the camera about the bulb, six corners made from the vertex number.
#extension GL_GOOGLE_include_directive : require
#define CARNY_BLOCK_BINDING 0
#include "carnyShared.glsl"
layout(std430, set = 0, binding = 2) readonly buffer Instances { CarnyInstance list[]; } instances;
layout(location = 0) out vec2 across;
layout(location = 1) flat out vec4 tint;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  const CarnyInstance bulb = instances.list[gl_InstanceIndex];
  const mat3 view = carnyView();
  across = corners[gl_VertexIndex % 6];
  const float size = 0.13;
  const vec3 world = bulb.position.xyz + (across.x * view[0] + across.y * view[1]) * size;
  // Drawn a little nearer than the bulb so that its own ball does not hide its glow.
  gl_Position = carnyClip(world + view[2] * -0.05);
  tint = vec4(bulb.colour.rgb, bulb.axisZ.w * carnyChase(bulb.position.w));
}
