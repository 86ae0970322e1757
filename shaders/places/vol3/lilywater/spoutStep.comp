#version 460
// Steps every droplet of the pool: this frame's launches leave their nozzles spread over the frame's time, the
// rest fly under gravity and a little air drag, and a droplet that falls back into the water dies. A few marked
// droplets write where they fall into the splash record, so the pond's ripples follow the water.
#extension GL_GOOGLE_include_directive : require
#define SPOUT_STATE_BINDING 1
#include "spout.glsl"
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

struct Droplet {
  vec4 place;   // x, y, z, age in seconds
  vec4 motion;  // velocity, then 0 dead, 1 flying, 2 flying and marked to record its splash
};
layout(std430, set = 0, binding = 0) buffer Pool { Droplet droplets[]; } pool;
layout(std430, set = 0, binding = 2) buffer Census { uint alive; uint dead; } census;
layout(std430, set = 0, binding = 3) buffer Splashes { vec4 entries[48]; } splashes;
layout(std430, set = 0, binding = 4) buffer SplashCount { uint count; } splashCount;

const uint kDroplets = 48000u;
// One droplet in 384 of the pool is marked: a beat's burst of a few thousand droplets writes a handful of
// splashes, so the record of 48 holds the rings of the last few beats.
const uint kMarkEvery = 1536u;

shared uint aliveHere;
shared uint deadHere;

vec3 scatter(uint seed) {
  const float u = unit24(seed) * 2.0 - 1.0;
  const float a = unit24(seed ^ 0x68E31DA4u) * 6.2831853;
  const float s = sqrt(max(0.0, 1.0 - u * u));
  return vec3(s * cos(a), u, s * sin(a)) * (0.35 + 0.65 * unit24(seed ^ 0xB5297A4Du));
}

Droplet launched(uint index, uint order, uint count) {
  const uint nozzleCount = spoutWord(20);
  const SpoutNozzle nozzle = spoutState.nozzles[order % nozzleCount];
  const uint seed = lowbias32(index * 747796405u + spoutWord(23));
  const vec3 direction = normalize(vec3(nozzle.dirX, nozzle.dirY, nozzle.dirZ) + nozzle.spread * scatter(seed));
  const vec3 velocity = direction * nozzle.speed * (0.97 + 0.06 * unit24(seed ^ 0x1B873593u));
  // Earlier launches of the frame have flown longer by its end.
  const float flown = spoutDt() * (1.0 - (float(order) + 0.5) / float(count));
  const vec3 start = vec3(nozzle.x, nozzle.y, nozzle.z);
  Droplet droplet;
  droplet.place = vec4(start + velocity * flown + vec3(0.0, -0.5 * kGravity * flown * flown, 0.0), flown);
  droplet.motion = vec4(velocity - vec3(0.0, kGravity * flown, 0.0), index % kMarkEvery == 0u ? 2.0 : 1.0);
  return droplet;
}

void recordSplash(vec3 at) {
  const uint slot = atomicAdd(splashCount.count, 1u) % 48u;
  splashes.entries[slot] = vec4(at.x, at.z, max(spoutTime(), 0.001), 1.0);
}

bool stepped(inout Droplet droplet) {
  if (droplet.motion.w < 0.5) return false;
  const float dt = spoutDt();
  vec3 velocity = droplet.motion.xyz * (1.0 - 0.12 * dt) - vec3(0.0, kGravity * dt, 0.0);
  const vec3 place = droplet.place.xyz + velocity * dt;
  if (place.y <= 0.0 && velocity.y < 0.0) {
    if (droplet.motion.w > 1.5) recordSplash(place);
    droplet.motion.w = 0.0;
    return false;
  }
  droplet.place = vec4(place, droplet.place.w + dt);
  droplet.motion.xyz = velocity;
  return true;
}

void main() {
  const uint index = gl_GlobalInvocationID.x;
  if (gl_LocalInvocationIndex == 0u) {
    aliveHere = 0u;
    deadHere = 0u;
  }
  barrier();
  if (index < kDroplets) {
    const uint count = spoutWord(22);
    const uint order = (index + kDroplets - spoutWord(21) % kDroplets) % kDroplets;
    bool flying;
    if (order < count && spoutWord(20) > 0u) {
      pool.droplets[index] = launched(index, order, count);
      flying = true;
    } else {
      Droplet droplet = pool.droplets[index];
      flying = stepped(droplet);
      pool.droplets[index] = droplet;
    }
    if (flying) {
      atomicAdd(aliveHere, 1u);
    } else {
      atomicAdd(deadHere, 1u);
    }
  }
  barrier();
  if (gl_LocalInvocationIndex == 0u) {
    atomicAdd(census.alive, aliveHere);
    atomicAdd(census.dead, deadHere);
  }
}
