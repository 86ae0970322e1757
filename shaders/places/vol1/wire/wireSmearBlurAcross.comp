#version 460
// The weighted mean of the neighbours along the row that the grid holds, so the edges keep their level.
#extension GL_GOOGLE_include_directive : require
#include "wireSmearStep.glsl"

void main() {
  int column, row, kernel;
  if (!smearCell(column, row, kernel)) return;
  float sum = inputAt(kernel, row, column), used = 1.0;
  for (int k = 1; k <= smearTable.acrossRadius[kernel]; ++k) {
    const float weight = smearTable.acrossWeights[12 * kernel + k];
    if (column - k >= 0) {
      sum += weight * inputAt(kernel, row, column - k);
      used += weight;
    }
    if (column + k < kColumns) {
      sum += weight * inputAt(kernel, row, column + k);
      used += weight;
    }
  }
  writeCell(kernel, row, column, sum / used);
}
