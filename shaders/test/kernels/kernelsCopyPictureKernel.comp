#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Copies a picture read whole into a target it writes.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(push_constant) uniform Grid { uvec4 grid; };
layout(set = 0, binding = 32) uniform texture2D source;
layout(set = 0, binding = 33, rgba8) uniform writeonly image2D copied;

void main() {
  uvec2 at = gl_GlobalInvocationID.xy;
  if (at.x >= grid.x || at.y >= grid.y) return;
  imageStore(copied, ivec2(at), texelFetch(source, ivec2(at), 0));
}
