#version 450
// Paints each pixel of the target with its own coordinates: red x / 255, green y / 255.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(push_constant) uniform Grid { uvec4 grid; };
layout(set = 0, binding = 32, rgba8) uniform writeonly image2D painted;

void main() {
  uvec2 at = gl_GlobalInvocationID.xy;
  if (at.x >= grid.x || at.y >= grid.y) return;
  imageStore(painted, ivec2(at), vec4(float(at.x) / 255.0, float(at.y) / 255.0, 0.0, 1.0));
}
