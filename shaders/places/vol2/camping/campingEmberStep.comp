#version 460
// One thread an ember: inside the fire's box it is carried by the flames' velocity, outside it drifts on its
// own, rising while it is hot and sinking as it cools, fluttering by its phase; it dims with age and ends when
// its life is spent or it reaches the ground.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "../../common/fire/campingFireShared.glsl"
#include "campingEmber.glsl"
layout(std430, set = 0, binding = 1) readonly buffer StepBlock {
  float seconds;
  float fireTimeNow;
  uint poolSize;
  uint zero;
} step;
layout(std430, set = 0, binding = 2) buffer Pool { Ember embers[]; } pool;
layout(set = 0, binding = 32) uniform texture3D velocity;
layout(set = 0, binding = 160) uniform sampler linearClamp;

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= step.poolSize) return;
  Ember e = pool.embers[i];
  if (e.alive <= 0.0) return;
  const float dt = step.seconds;
  const vec3 box = vec3(fireCells()) * fire.cellSize;
  const vec3 inBox = (e.position + vec3(0.5 * box.x, 0.0, 0.5 * box.z)) / box;
  const bool inside = all(greaterThanEqual(inBox, vec3(0.0))) && all(lessThanEqual(inBox, vec3(1.0)));
  if (inside) {
    const vec3 flow = texture(sampler3D(velocity, linearClamp), inBox).xyz;
    e.velocity = mix(flow * 1.1, e.velocity, exp(-5.0 * dt));
  }
  const float lift = 2.2 * e.glow - 1.1;
  const float flutter = 6.2832 * (e.phase + 0.7 * e.age);
  e.velocity += dt * vec3(0.6 * sin(flutter), lift, 0.6 * cos(1.3 * flutter));
  e.velocity *= exp(-0.7 * dt);
  e.position += dt * e.velocity;
  e.age += dt;
  e.life -= dt;
  e.glow *= exp(-dt * (0.35 + 0.25 * e.phase));
  if (e.life <= 0.0 || e.position.y < 0.0) e.alive = 0.0;
  pool.embers[i] = e;
}
