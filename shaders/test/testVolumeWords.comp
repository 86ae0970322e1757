#version 460
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
// A volume's first channel copied into a buffer of floats, x fastest, for the tests to read back.
layout(std430, set = 0, binding = 0) readonly buffer Size { uvec4 size; };
layout(std430, set = 0, binding = 1) writeonly buffer Words { float words[]; };
layout(set = 0, binding = 32) uniform texture3D volume;

void main() {
  const uvec3 c = gl_GlobalInvocationID;
  if (any(greaterThanEqual(c, size.xyz))) return;
  words[(c.z * size.y + c.y) * size.x + c.x] = texelFetch(volume, ivec3(c), 0).x;
}
