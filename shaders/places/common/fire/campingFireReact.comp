#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "campingFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The burning: the log bed feeds fuel in flickering tongues and keeps its embers hot; fuel above the ignition
// heat burns into heat, smoke and flame; heat cools, smoke thins, unburnt fuel fades. Cells hold heat, smoke,
// fuel and this step's flame.
layout(set = 0, binding = 32) uniform texture3D before;
layout(set = 0, binding = 33, rgba16f) uniform writeonly image3D after;

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  vec4 s = max(texelFetch(sampler3D(before, linearClamp), c, 0), vec4(0.0));
  const float dt = fire.stepSeconds;
  const vec3 p = cellMetres(c);
  // The campfire's bed spreads a little wider than the cave's, so its flames rise from a broad bed of logs.
  const float campfire = 1.0 - smoothstep(0.2, 0.4, fire.placeValue);
  const float bed = fire.bedRadius * 0.5 * float(fire.cellsX) * fire.cellSize * (1.0 + 0.35 * campfire);
  const float slow = 1.0 - 0.4 * fire.placeValue;
  const float t = fire.fireTime * slow + 17.0 * fire.placeValue;
  // The bed: a low mound of glowing logs whose feed wanders over its surface.
  const float across = length(p.xz) / bed;
  const float mound = (1.0 - smoothstep(0.7, 1.1, across)) * (1.0 - smoothstep(0.0, 0.05 + 0.03 * (1.0 - across), p.y));
  const float tongues = valueNoise(vec3(p.xz * 14.0, t * 2.3)) * 0.7 + valueNoise(vec3(p.xz * 31.0 + 5.1, t * 4.1)) * 0.5;
  const float feed = mound * smoothstep(0.25, 0.85, tongues);
  // A brighter fire (a flare) is fed more.
  const float flare = sqrt(max(fire.intensity, 0.0) / 11.0);
  s.z = min(1.2, s.z + dt * fire.fuelFeed * flare * feed);
  s.x = max(s.x, 0.7 * mound);
  // Burning.
  const float lit = smoothstep(fire.ignition, fire.ignition + 0.4, s.x);
  // Fuel burns over a few tenths of a second, so it rises with the flames as it burns.
  const float burnt = s.z * (1.0 - exp(-0.4 * fire.burnRate * dt)) * lit;
  s.z -= burnt;
  s.x += burnt * fire.heatRelease;
  s.y += burnt * fire.smokeYield * (1.0 + 3.0 * fire.placeValue);
  s.w = dt > 0.0 ? min(2.5, burnt / (dt * 0.4 * fire.burnRate) * 2.2) : s.w;
  // Losses.
  s.x *= exp(-fire.coolRate * dt * (1.3 + 0.9 * s.x));
  s.y *= exp(-dt * (0.45 - 0.3 * fire.placeValue));
  s.z *= exp(-1.5 * dt);
  // A campfire's flames stand about as tall as its bed is wide: above half a metre the burning gas cools fast and
  // its fuel is spent, so the fire stays a fire rather than a thin column climbing to the top of its box.
  const float aloft = smoothstep(0.3, 0.75, p.y) * campfire;
  s.x *= exp(-10.0 * aloft * dt);
  s.z *= exp(-14.0 * aloft * dt);
  // Near the box's top and sides everything fades, so nothing pools against the box and no edge shows.
  const vec3 inBox = (vec3(c) + 0.5) / vec3(fireCells());
  const float edge = smoothstep(1.0, 0.72, inBox.y) * smoothstep(0.0, 0.12, min(inBox.x, 1.0 - inBox.x)) *
                     smoothstep(0.0, 0.12, min(inBox.z, 1.0 - inBox.z));
  s.xyw *= mix(exp(-6.0 * dt), 1.0, edge);
  imageStore(after, c, min(s, vec4(6.0, 4.0, 1.5, 2.5)));
}
