// The stencils blown on the wall: spray droplets sent from an unseen mouth towards a hand or a shape held against
// the rock; what the hand covers stays bare, so the paint leaves its outline. Slots 0 and 1 are wide stencils
// (an animal's outline), 2 and 3 hands. The spray block: head (clock, last clock, aspect, 0), then each slot's
// placement (x, y, angle, scale), state (start, kind, mirrored, active), colour (r, g, b, seed) and puff times.
layout(std430, set = 0, binding = 0) readonly buffer Spray {
  vec4 head;
  vec4 placement[4];
  vec4 state[4];
  vec4 tint[4];
  vec4 puffs[4];
} spray;

const int kDropletsASlot = 7000;
const float kPuffSeconds = 0.35;

float stencilHash(uint n) {
  n = n * 0x9E3779B1u;
  n ^= n >> 15;
  n *= 0x85EBCA77u;
  n ^= n >> 13;
  n *= 0xC2B2AE3Du;
  n ^= n >> 16;
  return float(n >> 8) * (1.0 / 16777216.0);
}

float capsule(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 ab = b - a;
  const float t = clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
  return length(p - a - ab * t) - r;
}

// The shape held against the wall, in its own units (about -1 to 1), negative inside.
float heldShape(vec2 p, int kind) {
  if (kind == 0) {
    // A deer's outline: body, neck and head, legs and antlers.
    float d = length(vec2(p.x * 0.6, p.y + 0.05)) - 0.32;
    d = min(d, capsule(p, vec2(0.45, 0.1), vec2(0.72, 0.5), 0.09));
    d = min(d, capsule(p, vec2(0.72, 0.5), vec2(0.92, 0.45), 0.07));
    for (int leg = 0; leg < 4; ++leg) {
      const float x = -0.38 + 0.25 * float(leg);
      d = min(d, capsule(p, vec2(x, -0.15), vec2(x + 0.04 * float(leg % 2), -0.75), 0.045));
    }
    d = min(d, capsule(p, vec2(0.72, 0.58), vec2(0.55, 0.92), 0.025));
    d = min(d, capsule(p, vec2(0.78, 0.58), vec2(0.9, 0.95), 0.025));
    return d;
  }
  // A hand: its palm and five fingers, spread more or less with the kind.
  const float spread = 0.12 + 0.05 * float(kind);
  float d = length(vec2(p.x * 1.05, (p.y + 0.3) * 0.95)) - 0.36;
  for (int f = 0; f < 4; ++f) {
    const float angle = (float(f) - 1.5) * spread;
    const vec2 root = vec2(-0.24 + 0.16 * float(f), 0.0);
    const float length_ = (f == 1 || f == 2) ? 0.62 : 0.5;
    d = min(d, capsule(p, root, root + length_ * vec2(sin(angle), cos(angle)), 0.075));
  }
  d = min(d, capsule(p, vec2(-0.3, -0.35), vec2(-0.72, 0.05 + 0.05 * float(kind)), 0.085));
  d = min(d, capsule(p, vec2(0.0, -0.5), vec2(0.05, -1.0), 0.3));
  return d;
}

// A droplet of a slot at the current puff: where it lands on the wall (x, y), how old its puff is (z, 0 to 1 over
// the puff) and whether it lands (w: 0 where the held shape covers the rock). The mist in the air asks no landing
// (`landing` false, w 1) and leaves the held shape, the costliest part, unworked.
vec4 droplet(int slot, uint index, float clock, bool landing) {
  const vec4 place = spray.placement[slot];
  const vec4 state = spray.state[slot];
  const vec4 puffs = spray.puffs[slot];
  float puffStart = -1.0;
  int puff = 0;
  for (int i = 0; i < 4; ++i) {
    if (puffs[i] >= 0.0 && puffs[i] <= clock) {
      puffStart = puffs[i];
      puff = i;
    }
  }
  const float age = (clock - puffStart) / kPuffSeconds;
  if (state.w < 0.5 || puffStart < 0.0 || age > 1.0) return vec4(0.0, 0.0, 2.0, 0.0);
  const uint seed = index * 4u + uint(puff) + uint(spray.tint[slot].w) * 7919u + uint(clock * 30.0) * 104729u;
  const float angle = 6.2831853 * stencilHash(seed);
  const float reach = stencilHash(seed + 1u);
  const float radius = pow(reach, 0.7) * (state.y < 0.5 ? 1.25 : 1.15);
  vec2 local = radius * vec2(cos(angle), sin(angle)) * vec2(1.0, state.y < 0.5 ? 0.8 : 1.0);
  const float scale = place.w * (state.y < 0.5 ? 0.55 : 0.22);
  const float c = cos(place.z), s = sin(place.z);
  const vec2 wall = place.xy + scale * vec2(c * local.x - s * local.y, s * local.x + c * local.y);
  if (!landing) return vec4(wall, age, 1.0);
  const int kind = int(state.y + 0.5) - 1;
  const float covered = heldShape(vec2(state.z > 0.5 ? -local.x : local.x, local.y), max(kind, 0));
  // Denser towards the shape's edge, where the blown paint gathers.
  const float lands = covered < 0.0 ? 0.0 : (1.0 - 0.55 * smoothstep(0.05, 0.5, covered)) * (1.0 - pow(reach, 1.5));
  return vec4(wall, age, lands);
}
