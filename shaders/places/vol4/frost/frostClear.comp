#version 460
// The bare glass: no ice anywhere.
layout(local_size_x = 16, local_size_y = 16) in;
layout(set = 0, binding = 32, rgba32f) uniform writeonly image2D frost;
layout(set = 0, binding = 33, r16f) uniform writeonly image2D cover;

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(cell, imageSize(frost)))) return;
  imageStore(frost, cell, vec4(0.0));
  imageStore(cover, cell, vec4(0.0));
}
