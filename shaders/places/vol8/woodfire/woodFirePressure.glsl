// Reads of a pressure-like volume in a closed box: beyond every wall the cell's own value, since no air flows
// through the hearth's stone, its back and sides, or the hood above (the gas fades before it reaches them). The
// includer defines loadPressure(cell).
float pressureAt(ivec3 c, float own) {
  if (any(lessThan(c, ivec3(0))) || any(greaterThanEqual(c, gasCells()))) return own;
  return loadPressure(c);
}

float neighbourSum(ivec3 c, float own) {
  return pressureAt(c + ivec3(1, 0, 0), own) + pressureAt(c - ivec3(1, 0, 0), own) +
         pressureAt(c + ivec3(0, 1, 0), own) + pressureAt(c - ivec3(0, 1, 0), own) +
         pressureAt(c + ivec3(0, 0, 1), own) + pressureAt(c - ivec3(0, 0, 1), own);
}
