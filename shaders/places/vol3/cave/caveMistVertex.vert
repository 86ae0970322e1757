#version 460
// The spray in the air: each droplet of a puff flies from the mouth in front of the wall towards where it lands,
// a faint coloured mist that thins as the puff ends.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "caveStencil.glsl"
#include "cave.glsl"
layout(set = 0, binding = 32) uniform texture2D wall1;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 tint;

void main() {
  // A strip of four corners: each droplet is worked out four times, not six.
  const vec2 corners[4] = vec2[4](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1));
  corner = corners[gl_VertexIndex & 3];
  // One droplet in eight shows in the air: the others leave before their landing is worked out.
  if ((gl_InstanceIndex & 7) != 0) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    tint = vec4(0.0);
    return;
  }
  const int slot = min(gl_InstanceIndex / kDropletsASlot, 3);
  const vec4 drop = droplet(slot, uint(gl_InstanceIndex), spray.head.x, false);
  const float aspect = spray.head.z;
  if (drop.z > 1.0) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    tint = vec4(0.0);
    return;
  }
  const vec2 mouth = spray.placement[slot].xy + vec2(0.0, -0.25);
  const float flight = clamp(drop.z * 2.5 - stencilHash(uint(gl_InstanceIndex)) * 0.8, 0.0, 1.0);
  const vec2 at = mix(mouth, drop.xy, flight);
  const float size = 0.006 + 0.01 * (1.0 - flight);
  tint = vec4(spray.tint[slot].rgb * 0.8, 0.035 * (1.0 - drop.z));
  gl_Position = wallClip(at + corner * size, aspect);
}
