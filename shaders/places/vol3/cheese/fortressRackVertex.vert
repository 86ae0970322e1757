#version 460
// The balls waiting in their rack on the wall beside the cannon, and the one being loaded, rolled from its slot
// to the breech; slots already emptied draw nothing.
#extension GL_GOOGLE_include_directive : require
#define FORTRESS_BLOCK_BINDING 0
#include "fortress.glsl"
#include "fortressBlock.glsl"
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 ball;

const float kNumbers[10] = float[10](2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 10.0, 11.0, 12.0);
const float kRackRadius = 0.36;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const int slot = gl_InstanceIndex;
  const float rack = block.beat.w;
  const float loadingStart = block.loading.x;
  vec3 at;
  float number;
  if (slot < 10) {
    // Slots below the rack index still hold their balls; after the rack runs out it is filled again.
    const bool full = rack > 9.5 || float(slot) < rack;
    if (!full) {
      gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
      ball = vec4(0.0);
      return;
    }
    at = rackSlot(float(slot));
    number = kNumbers[slot];
  } else {
    if (loadingStart < 0.0) {
      gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
      ball = vec4(0.0);
      return;
    }
    const float u = clamp((block.head.y - loadingStart) / 0.7, 0.0, 1.0);
    const vec3 from = rackSlot(block.loading.z), to = barrelPivot() - barrelDirection() * 1.7;
    at = mix(from, to, u * u * (3.0 - 2.0 * u)) + vec3(0.0, 1.2 * sin(3.14159 * u), 0.0);
    number = block.loading.y;
  }
  const vec4 clip = fortressClip(at, block.head.x);
  gl_Position = clip + vec4(corner * kRackRadius * kFocal * vec2(1.0 / block.head.x, 1.0), 0.0, 0.0);
  ball = vec4(number, float(slot) * 1.7, clip.w, 0.0);
}
