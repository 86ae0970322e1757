// The blocks a sheet's kernels read besides the scene: the sheet (its first row's z, its cell and its width)
// and the region of world columns and rows the dispatch covers; and the world point of a texel. A sheet is a
// ring along the shore: world column c lives in picture column c modulo the width.
layout(std430, set = 0, binding = 1) readonly buffer SheetBlock {
  uint zero;
  float zOrigin;
  float cell;
  float width;
} sheet;
layout(std430, set = 0, binding = 2) readonly buffer RegionBlock {
  int firstColumn;
  uint columns;
  int firstRow;
  uint rows;
} region;

// False for the threads past the region; otherwise the world column and row of this thread's texel. A bake's
// band gives the sheet's height as its rows, and its threads never reach past it.
bool regionTexel(uvec3 id, out ivec2 worldTexel) {
  worldTexel = ivec2(region.firstColumn + int(id.x), region.firstRow + int(id.y));
  return id.x < region.columns && id.y < region.rows && worldTexel.y >= 0;
}

vec2 texelPoint(ivec2 worldTexel) {
  return vec2((float(worldTexel.x) + 0.5) * sheet.cell, sheet.zOrigin + (float(worldTexel.y) + 0.5) * sheet.cell);
}

ivec2 pictureTexel(ivec2 worldTexel) {
  const int w = int(sheet.width);
  return ivec2(((worldTexel.x % w) + w) % w, worldTexel.y);
}
