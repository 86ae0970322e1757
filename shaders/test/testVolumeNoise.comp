#version 460
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
// A velocity volume filled with a hashed noise of about one metre a second, for the solvers' tests.
layout(std430, set = 0, binding = 0) readonly buffer Size { uvec4 size; };
layout(set = 0, binding = 32, rgba16f) uniform writeonly image3D noise;

float hashed(uvec3 c, uint salt) {
  uint h = c.x * 73856093u ^ c.y * 19349663u ^ c.z * 83492791u ^ salt * 2654435761u;
  h = (h ^ (h >> 15)) * 2246822519u;
  h = (h ^ (h >> 13)) * 3266489917u;
  return float(h >> 8) / 16777216.0 - 0.5;
}

void main() {
  const uvec3 c = gl_GlobalInvocationID;
  if (any(greaterThanEqual(c, size.xyz))) return;
  imageStore(noise, ivec3(c), vec4(hashed(c, 1u), hashed(c, 2u), hashed(c, 3u), 0.0) * 2.0);
}
