#version 460
// The paint that lands: each droplet of an active stencil's current puff leaves a small spot on the wall, except
// where the held shape covers the rock. Drawn into the half-size paint target over what was sprayed before.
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
  const int slot = min(gl_InstanceIndex / kDropletsASlot, 3);
  const vec4 drop = droplet(slot, uint(gl_InstanceIndex), spray.head.x, true);
  const float aspect = spray.head.z;
  if (drop.w <= 0.0 || drop.z > 1.0) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    tint = vec4(0.0);
    return;
  }
  const float size = 0.006 + 0.01 * stencilHash(uint(gl_InstanceIndex) * 3u + 11u);
  // Paint soaks into hollows and beads on the bulges.
  const float height = textureLod(sampler2D(wall1, linearClamp), wallPicture(drop.xy, aspect), 0.0).w;
  tint = vec4(spray.tint[slot].rgb, 0.07 * drop.w * (1.15 - 0.4 * height));
  gl_Position = wallClip(drop.xy + corner * size, aspect);
}
