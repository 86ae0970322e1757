// Reads of a pressure-like volume with the box's walls: zero beyond the open sides and top, the cell's own value
// below the floor. The includer defines loadPressure(cell) and pressureSize().
float pressureAt(ivec3 c, float own) {
  if (c.y < 0) return own;
  if (any(lessThan(c, ivec3(0))) || any(greaterThanEqual(c, pressureSize()))) return 0.0;
  return loadPressure(c);
}

float neighbourSum(ivec3 c, float own) {
  return pressureAt(c + ivec3(1, 0, 0), own) + pressureAt(c - ivec3(1, 0, 0), own) +
         pressureAt(c + ivec3(0, 1, 0), own) + pressureAt(c - ivec3(0, 1, 0), own) +
         pressureAt(c + ivec3(0, 0, 1), own) + pressureAt(c - ivec3(0, 0, 1), own);
}
