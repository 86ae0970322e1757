#version 460
#extension GL_GOOGLE_include_directive : require
// Each falling drop as a short streak along its motion, six corners a drop; lit by the lamp's picture where it
// falls through the light, faintly below.
#define MIST_VERTEX 1
#include "mistRoom.glsl"

struct Drop {
  vec4 motion;
  vec4 traits;
};
layout(std430, set = 0, binding = 1) readonly buffer Drops { Drop drops[512]; } fall;
layout(set = 0, binding = 33) uniform texture2D source;
layout(set = 0, binding = 34) uniform texture2D previous;
layout(set = 0, binding = 160) uniform sampler dropLinear;
layout(location = 0) out vec2 across;
layout(location = 1) out vec3 tint;

const vec2 kCorners[6] = vec2[](vec2(-1.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(-1.0, 0.0), vec2(1.0, 1.0),
                                vec2(-1.0, 1.0));

void main() {
  const Drop drop = fall.drops[gl_VertexIndex / 6];
  const vec2 corner = kCorners[gl_VertexIndex % 6];
  if (drop.traits.x < 0.5) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    across = vec2(0.0);
    tint = vec3(0.0);
    return;
  }
  const vec2 head = roomOfCell(drop.motion.xy);
  const vec2 tail = roomOfCell(drop.motion.xy - drop.motion.zw * 0.05);
  const vec2 along = head - tail;
  const vec2 side = normalize(vec2(-along.y, along.x) + vec2(1e-6, 0.0)) * 0.0028 * drop.traits.y;
  const vec2 at = mix(head, tail, corner.y) + side * corner.x;
  across = corner;
  const vec3 light = lampLight(head, source, previous, dropLinear);
  const float inLight = head.y < kSheetTop + kSheetHeight ? 1.0 : 0.35;
  tint = (light + vec3(0.05)) * drop.traits.z * inLight * 1.6;
  gl_Position = clipOfRoom(at);
}
