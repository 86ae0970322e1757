#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "campingFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// Heat lifts and smoke weighs; the swirl the grid smears out is given back (vorticity confinement) where the fire
// is; a faint breath of noise keeps the tongues licking; the air drags a little, and the floor stops what falls.
layout(set = 0, binding = 32) uniform texture3D velocityIn;
layout(set = 0, binding = 33) uniform texture3D scalars;
layout(set = 0, binding = 34) uniform texture3D curl;
layout(set = 0, binding = 35, rgba16f) uniform writeonly image3D velocityOut;

float spin(ivec3 c) { return texelFetch(sampler3D(curl, linearClamp), clamp(c, ivec3(0), fireCells() - 1), 0).w; }

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const float dt = fire.stepSeconds;
  vec3 v = texelFetch(sampler3D(velocityIn, linearClamp), c, 0).xyz;
  const vec4 s = texelFetch(sampler3D(scalars, linearClamp), c, 0);
  v.y += dt * (fire.buoyancy * s.x - fire.smokeWeight * s.y);
  const vec3 w = texelFetch(sampler3D(curl, linearClamp), c, 0).xyz;
  const vec3 eta = vec3(spin(c + ivec3(1, 0, 0)) - spin(c - ivec3(1, 0, 0)),
                        spin(c + ivec3(0, 1, 0)) - spin(c - ivec3(0, 1, 0)),
                        spin(c + ivec3(0, 0, 1)) - spin(c - ivec3(0, 0, 1)));
  const vec3 n = eta / (length(eta) + 1e-4);
  const float where = smoothstep(0.02, 0.3, s.x + s.y);
  v += dt * fire.vorticity * fire.cellSize * where * cross(n, w);
  const vec3 q = cellMetres(c) * 9.0 + vec3(0.0, -fire.fireTime * 3.0, 0.0);
  const vec3 breath = vec3(valueNoise(q), valueNoise(q + 31.7), valueNoise(q + 63.1)) - 0.5;
  v += dt * 3.0 * min(s.x, 1.5) * breath * vec3(1.0, 0.3, 1.0);
  v *= exp(-0.35 * dt);
  if (c.y == 0) v.y = max(v.y, 0.0);
  const float fastest = 5.0;
  v *= min(1.0, fastest / max(length(v), 1e-6));
  imageStore(velocityOut, c, vec4(v, 0.0));
}
