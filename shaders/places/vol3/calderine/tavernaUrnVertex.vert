#version 460
// The two urns: instance 0 the tall urn on the floor by the wall (rows 87 and 89), instance 1 the amphora on the
// parapet (rows 88 and 90), each swaying about its foot; the amphora lies broken while its clock runs.
#extension GL_GOOGLE_include_directive : require
#define TAVERNA_BLOCK_BINDING 0
#include "taverna.glsl"
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 sway;  // tilt, glow, broken for (0 when whole), amphora

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const bool amphora = gl_InstanceIndex == 1;
  const vec4 foot = block.rows[amphora ? 88 : 87], swing = block.rows[amphora ? 90 : 89];
  const vec2 extent = amphora ? vec2(0.22, 0.3) : vec2(0.4, 0.55);
  gl_Position = tavernaSprite(foot.xyz + vec3(0.0, extent.y, 0.0), corner, extent, block.rows[0].x);
  sway = vec4(swing.x, swing.z, max(swing.w, 0.0), amphora ? 1.0 : 0.0);
}
