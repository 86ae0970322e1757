#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
#include "woodFireShared.glsl"
// The sparks, one a thread: a dead spark may be born this frame (thrown from the jet's spot by a pop, or lifted
// off the logs by the fire's steady crackle and a kick's breath), a live one is carried by the gas's velocity,
// pulled down a little by its weight, and cools until it dies. A spark is its position and life left (seconds of
// fire time), then its velocity and its heat (0..1).
layout(std430, set = 0, binding = 1) readonly buffer SparkParams {
  float fireTime, steadyShare, breathShare, stepSeconds;
  uint count, steps, zero0, zero1;
  vec3 emission;
  float popShare;
  vec3 direction;
  float popSize;
} frame;
struct Spark {
  vec4 place;
  vec4 motion;
};
layout(std430, set = 0, binding = 2) buffer Sparks { Spark sparks[]; };
layout(set = 0, binding = 32) uniform texture3D velocity;
layout(set = 0, binding = 160) uniform sampler linearClamp;

float random(inout uint state) {
  state = state * 747796405u + 2891336453u;
  uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
  word = (word >> 22u) ^ word;
  return float(word >> 8) / 16777216.0;
}

vec3 randomBall(inout uint state) {
  return vec3(random(state), random(state), random(state)) * 2.0 - 1.0;
}

Spark born(inout uint state, bool fromPop) {
  Spark s;
  if (fromPop) {
    const float speed = (0.7 + 0.9 * random(state)) * 0.55 * frame.popSize;
    s.place = vec4(frame.emission + 0.012 * randomBall(state), 0.25 + 0.45 * random(state));
    s.motion = vec4(frame.direction * speed + 0.6 * randomBall(state) + vec3(0.0, 0.25, 0.0), 1.0);
  } else {
    const vec3 at = vec3(-0.2 + 0.4 * random(state), 0.19 + 0.07 * random(state), -0.17 + 0.22 * random(state));
    s.place = vec4(at, 0.3 + 0.7 * random(state));
    s.motion = vec4(0.3 * randomBall(state) + vec3(0.0, 0.3 + 0.6 * random(state), 0.0), 0.6 + 0.4 * random(state));
  }
  return s;
}

vec3 gasVelocity(vec3 p) {
  const vec3 extent = vec3(gasCells()) * gas.cell;
  const vec3 at = (p - vec3(gas.originX, gas.originY, gas.originZ)) / extent;
  return textureLod(sampler3D(velocity, linearClamp), at, 0.0).xyz;
}

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= frame.count) return;
  Spark s = sparks[i];
  // Seeded by the gas's running step count, not this frame's steps: a spark reborn later must be born elsewhere,
  // or the same few sparks would be reborn at the same spots frame after frame.
  uint state = i * 2654435761u ^ (gas.steps * 40503u + frame.steps * 9176u + 12345u);
  if (!(s.place.w > 0.0)) {
    const float u = random(state);
    if (u >= frame.popShare + frame.breathShare + frame.steadyShare) return;
    s = born(state, u < frame.popShare);
  }
  const float dt = frame.fireTime / 4.0;
  [[dont_unroll]] for (int k = 0; k < 4; ++k) {
    const vec3 carried = gasVelocity(s.place.xyz);
    s.motion.xyz += (carried - s.motion.xyz) * (1.0 - exp(-3.0 * dt)) + vec3(0.0, -1.6, 0.0) * dt;
    s.place.xyz += s.motion.xyz * dt;
  }
  s.place.w -= frame.fireTime;
  s.motion.w = max(0.0, s.motion.w - 0.9 * frame.fireTime);
  if (s.place.y < 0.0 || s.place.y > 0.8 || abs(s.place.x) > 0.6 || s.motion.w <= 0.0) s.place.w = 0.0;
  sparks[i] = s;
}
