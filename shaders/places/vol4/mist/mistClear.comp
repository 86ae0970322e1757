#version 460
#extension GL_GOOGLE_include_directive : require
// Clears one field of the sheet or the wave to zero, whatever its format.
layout(local_size_x = 16, local_size_y = 16) in;
layout(set = 0, binding = 32) uniform writeonly image2D field;

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(cell, imageSize(field)))) return;
  imageStore(field, cell, vec4(0.0));
}
