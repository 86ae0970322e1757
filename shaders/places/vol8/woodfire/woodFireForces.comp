#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// Heat lifts and smoke weighs; the draught over the logs pulls the flames up; the melody leans them; a puff of air
// (the jet) pushes where it is aimed; the swirl the grid smears out is given back where the fire is; a faint
// breath of noise keeps the tongues licking; the air drags a little and the floor stops what falls.
layout(set = 0, binding = 32) uniform texture3D velocityIn;
layout(set = 0, binding = 33) uniform texture3D gasNow;
layout(set = 0, binding = 34) uniform texture3D curl;
layout(set = 0, binding = 35, rgba16f) uniform writeonly image3D velocityOut;

float spin(ivec3 c) { return texelFetch(curl, clamp(c, ivec3(0), gasCells() - 1), 0).w; }

vec3 confinement(ivec3 c, float where) {
  const vec3 eta = vec3(spin(c + ivec3(1, 0, 0)) - spin(c - ivec3(1, 0, 0)),
                        spin(c + ivec3(0, 1, 0)) - spin(c - ivec3(0, 1, 0)),
                        spin(c + ivec3(0, 0, 1)) - spin(c - ivec3(0, 0, 1)));
  const vec3 n = eta / (length(eta) + 1e-4);
  return gas.vorticity * gas.cell * where * cross(n, texelFetch(curl, c, 0).xyz);
}

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const float dt = gas.stepSeconds;
  vec3 v = texelFetch(velocityIn, c, 0).xyz;
  const vec4 s = texelFetch(gasNow, c, 0);
  const vec3 p = cellMetres(c);
  const float hot = min(s.x, 3.0);
  v.y += dt * (gas.buoyancy * hot - 0.8 * s.y + gas.lift * smoothstep(0.3, 0.0, p.y) * min(hot, 1.0));
  v.x += dt * 1.5 * gas.melodyLean * gas.melodyPresence * hot;
  const vec3 jetCell = (vec3(gas.jetX, gas.jetY, gas.jetZ) - vec3(gas.originX, gas.originY, gas.originZ)) / gas.cell;
  const vec3 fromJet = vec3(c) + 0.5 - jetCell;
  const float reach = exp(-dot(fromJet, fromJet) / max(gas.jetSpread * gas.jetSpread, 1e-3));
  v += dt * 40.0 * gas.jetStrength * reach * vec3(gas.jetDirX, gas.jetDirY, gas.jetDirZ);
  v += dt * confinement(c, smoothstep(0.02, 0.3, s.x + s.y));
  const vec3 q = p * 14.0 + vec3(0.0, -gas.flameClock * 3.5, 0.0);
  const vec3 breath = vec3(gasNoise(q), gasNoise(q + 31.7), gasNoise(q + 63.1)) - 0.5;
  v += dt * 2.5 * min(hot, 1.5) * breath * vec3(1.0, 0.3, 1.0);
  v *= exp(-0.35 * dt);
  if (c.y == 0) v.y = max(v.y, 0.0);
  v *= min(1.0, 4.0 / max(length(v), 1e-6));
  imageStore(velocityOut, c, vec4(v, 0.0));
}
