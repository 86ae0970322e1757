#version 460
// One level of a sheet's picture from the level above, over a region of it: each texel is the mean of the four
// it covers. Columns wrap like the sheet; rows stop at the level above's last.
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(std430, set = 0, binding = 0) readonly buffer RegionBlock {
  int firstColumn;
  uint columns;
  int firstRow;
  uint rows;
} region;
layout(set = 0, binding = 32) uniform texture2D larger;
layout(set = 0, binding = 33) uniform writeonly image2D smaller;

void main() {
  const uvec3 id = gl_GlobalInvocationID;
  if (any(greaterThanEqual(id, grid.xyz)) || id.x >= region.columns || id.y >= region.rows) return;
  const ivec2 size = imageSize(smaller), above = textureSize(larger, 0);
  const int row = region.firstRow + int(id.y);
  if (row < 0 || row >= size.y) return;
  const int column = ((region.firstColumn + int(id.x)) % size.x + size.x) % size.x;
  vec4 sum = vec4(0.0);
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      sum += texelFetch(larger, ivec2((2 * column + dx) % above.x, min(2 * row + dy, above.y - 1)), 0);
    }
  }
  imageStore(smaller, ivec2(column, row), 0.25 * sum);
}
