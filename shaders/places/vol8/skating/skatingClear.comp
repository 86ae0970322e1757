#version 460
// The ice's kept layer made clean once when the pond opens: no cut, no frost anywhere.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(set = 0, binding = 32, rgba16f) uniform writeonly image2D iceLayer;
void main() {
  const uvec3 id = gl_GlobalInvocationID;
  if (any(greaterThanEqual(id, grid.xyz)) || any(greaterThanEqual(id.xy, uvec2(imageSize(iceLayer))))) return;
  imageStore(iceLayer, ivec2(id.xy), vec4(0.0));
}
