#version 460
// One thread a butterfly: its record's pose becomes a mesh in the slot after the meadow's last: a slim dark
// body and four wings (fore and hind on each side) opened about the body's axis, the forewings at the pose's
// wing A and the hindwings a little behind them at wing B, in the butterfly's colour with dark wing tips.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 32, local_size_y = 1, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#define CHECKMEAD_BLOCK_BINDING 0
#include "checkmeadShared.glsl"
struct ButterflyRecord {
  vec4 pose[3];      // position, wing A; forward, wing B; up, 0
  vec4 previous[3];
  vec4 colourSize;
};
layout(std430, set = 0, binding = 1) readonly buffer Butterflies { ButterflyRecord records[]; } flock;
layout(std430, set = 0, binding = 2) readonly buffer FirstSlot { uint slot; } firstSlot;
#include "checkmeadMesh.glsl"

// A wing's outline in (along the body, across the span) units of the butterfly's size, around an inner point.
const vec2 kForewing[6] = vec2[6](vec2(0.04, 0.40), vec2(0.10, 0.02), vec2(0.24, 0.50), vec2(0.16, 0.88),
                                  vec2(-0.10, 0.70), vec2(-0.08, 0.04));
const vec2 kHindwing[6] = vec2[6](vec2(-0.18, 0.30), vec2(-0.02, 0.03), vec2(-0.06, 0.52), vec2(-0.28, 0.60),
                                  vec2(-0.46, 0.34), vec2(-0.30, 0.05));

void wing(vec3 root, vec3 forward, vec3 span, float size, vec2 outline[6], vec3 colour, bool fore) {
  uint index[6];
  vec3 at[6];
  [[dont_unroll]] for (uint k = 0u; k < 6u; ++k) {
    at[k] = root + forward * (outline[k].x * size) + span * (outline[k].y * size);
    index[k] = addVertex(at[k]);
  }
  [[dont_unroll]] for (uint k = 1u; k < 6u; ++k) {
    const uint n = k == 5u ? 1u : k + 1u;
    const bool tip = fore && (k == 2u || k == 3u);
    const vec3 tint = tip ? mix(colour, vec3(0.02, 0.015, 0.01), 0.8) : colour;
    addFace(index[0], index[k], index[n], at[0], at[k], at[n], tint, 0.7, kWing);
  }
}

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= grid.x || i >= 16u) return;
  const ButterflyRecord b = flock.records[i];
  const vec3 position = b.pose[0].xyz, forward = normalize(b.pose[1].xyz), up = normalize(b.pose[2].xyz);
  const vec3 side = normalize(cross(forward, up));
  const float size = 0.5 * b.colourSize.w;
  const vec3 colour = b.colourSize.rgb;
  beginMesh(firstSlot.slot + i);
  // The body: a slim double cone from the head to the tail.
  const vec3 head = position + forward * (0.16 * size), tail = position - forward * (0.42 * size);
  const vec3 middle = position + forward * (0.02 * size);
  const float girth = 0.035 * size;
  const uint h = addVertex(head), t = addVertex(tail);
  uint ring[4];
  vec3 ringAt[4];
  [[dont_unroll]] for (uint k = 0u; k < 4u; ++k) {
    const float a = 1.5707963 * float(k);
    ringAt[k] = middle + (cos(a) * side + sin(a) * up) * girth;
    ring[k] = addVertex(ringAt[k]);
  }
  const vec3 bodyColour = vec3(0.025, 0.02, 0.018);
  [[dont_unroll]] for (uint k = 0u; k < 4u; ++k) {
    const uint n = (k + 1u) % 4u;
    addFace(h, ring[k], ring[n], head, ringAt[k], ringAt[n], bodyColour, 0.1, kBody);
    addFace(t, ring[n], ring[k], tail, ringAt[n], ringAt[k], bodyColour, 0.1, kBody);
  }
  // The wings open about the body's axis: an opening of 0 lies flat out to the sides, pi/2 stands straight up.
  const float fore = b.pose[0].w, hind = b.pose[1].w;
  // One loop over the four wings (right and left fore, then right and left hind) keeps the kernel small.
  [[dont_unroll]] for (uint k = 0u; k < 4u; ++k) {
    const bool foreWing = k < 2u;
    const float opening = foreWing ? fore : hind;
    const float across = (k & 1u) == 0u ? 1.0 : -1.0;
    const vec3 span = across * cos(opening) * side + sin(opening) * up;
    wing(position, forward, span, size, foreWing ? kForewing : kHindwing, foreWing ? colour : colour * 0.85, foreWing);
  }
  endMesh();
}
