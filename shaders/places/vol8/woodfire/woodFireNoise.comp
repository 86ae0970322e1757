#version 460
#extension GL_EXT_control_flow_attributes : require
// The hearth's detail volume: four octaves of value noise that tile the 64-texel cube, one a channel, from broad
// (four lattice cells across) to fine (thirty-two), for the flames' flicker and the embers' cracks.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
layout(set = 0, binding = 32, rgba16f) uniform writeonly image3D detail;

float latticeHash(ivec3 c, int period) {
  const uvec3 q = uvec3((c % period + period) % period);
  uint h = q.x * 73856093u ^ q.y * 19349663u ^ q.z * 83492791u ^ uint(period) * 2654435761u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return float(h >> 8) / 16777216.0;
}

float tiledNoise(vec3 at, int period) {
  const vec3 p = at * float(period) / 64.0, f = fract(p), u = f * f * (3.0 - 2.0 * f);
  const ivec3 i = ivec3(floor(p));
  float corners[8];
  [[dont_unroll]] for (int k = 0; k < 8; ++k) corners[k] = latticeHash(i + ivec3(k & 1, (k >> 1) & 1, k >> 2), period);
  const float a = mix(mix(corners[0], corners[1], u.x), mix(corners[2], corners[3], u.x), u.y);
  const float b = mix(mix(corners[4], corners[5], u.x), mix(corners[6], corners[7], u.x), u.y);
  return mix(a, b, u.z);
}

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (any(greaterThanEqual(c, ivec3(64)))) return;
  const vec3 at = vec3(c) + 0.5;
  imageStore(detail, c, vec4(tiledNoise(at, 4), tiledNoise(at, 8), tiledNoise(at, 16), tiledNoise(at, 32)));
}
