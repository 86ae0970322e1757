// The smear's table: both kernels' radii and weights (the centre first, 12 a list), then the composition's
// numbers: the history's weight, the halving, the fading rows and the cells of one plane.
#ifndef WIRE_TABLE_BINDING
#define WIRE_TABLE_BINDING 2
#endif
layout(std430, set = 0, binding = WIRE_TABLE_BINDING) readonly buffer SmearTable {
  int acrossRadius[2];
  int alongRadius[2];
  float acrossWeights[24];
  float alongWeights[24];
  float historyWeight;
  float halving;
  uint fadingRows;
  uint planeCells;
} smearTable;

const int kColumns = 256;
const int kRows = 68;
